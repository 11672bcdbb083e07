#pragma once

#include <QObject>

#include <optional>

class QWebEnginePage;

namespace browser {

// Whether the user has just acted in a page's view: pressed or released a mouse button or a key,
// or touched it, in the view or in anything the view owns (its context menu), within the last
// second. The engine reports a script's change of address as a clicked link, so this is what
// tells the user's own clicks from a page's.
class UserActivation : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kLifespanUs = 1'000'000;

    // Watches the input of whichever view shows `page`, for as long as the page lives.
    explicit UserActivation(QWebEnginePage *page);

    bool isActive() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isInView(const QObject *object) const;

    QWebEnginePage *mPage;
    std::optional<qint64> mLastInputUs;
};

} // namespace browser
