#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>

class QFontMetrics;

namespace browser {

// The header's breadcrumb: a centred single-line label whose text, when it is too long, is
// shortened to fit between the controls that sit over the label's ends, so that nothing is cut.
// The ancestors nearest the first segment give way first ("Home > … > Parent > Page"), then the
// page's own name loses its end. text() stays whole, for screen readers and for the window.
class BreadcrumbLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int kGap = 6; // between the text and a control it keeps clear of

    explicit BreadcrumbLabel(QWidget *parent = nullptr);

    // Controls over the label; each one keeps the text clear of its side of the label, since the
    // text stays centred. Any widget of the same window, shown or not.
    void keepClearOf(const QList<QWidget *> &controls);

    // The text as drawn.
    QString shownText() const;

    // `breadcrumb` ("A > B > C") as it fits in `width` pixels of `metrics`.
    static QString elided(const QString &breadcrumb, const QFontMetrics &metrics, int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The width of the centred text that stays clear of the controls.
    int room() const;

    QList<QPointer<QWidget>> mControls;
};

} // namespace browser
