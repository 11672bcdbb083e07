#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

namespace browser {

// The one object that a page reaches through the web channel: a single request method, whose
// answer is always the empty text.
class PageHost : public QObject {
    Q_OBJECT
public:
    explicit PageHost(QObject *parent = nullptr);

    Q_INVOKABLE QString request(const QString &name, const QVariantList &args);

signals:
    void javaScriptRequest(const QString &name, const QVariantList &args);
};

} // namespace browser
