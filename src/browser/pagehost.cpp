#include "browser/pagehost.h"

#include "platform/unhandled.h"

namespace browser {

PageHost::PageHost(QObject *parent) : QObject(parent) {}

QString PageHost::request(const QString &name, const QVariantList &args) {
    // Called from the channel's message dispatch: a failure goes to the unhandled-error report.
    platform::guarded([&] { emit javaScriptRequest(name, args); });
    return QString();
}

} // namespace browser
