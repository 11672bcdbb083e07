#include "databases/listingloader.h"

#include "databases/releaselisting.h"
#include "platform/errors.h"
#include "platform/filereplacement.h"
#include "platform/synchttp.h"

#include <QFile>

namespace databases {

ListingLoader::ListingLoader(VersionsFolder folder, QUrl listingUrl, int timeoutMs)
    : mFolder(std::move(folder)), mUrl(std::move(listingUrl)), mTimeoutMs(timeoutMs) {}

QUrl ListingLoader::listingUrl(const QString &serverBase) {
    return QUrl(serverBase + QStringLiteral("/updater/docsviewer/databases/releases.json"));
}

std::optional<std::vector<Product>> ListingLoader::fetchFromServer(int timeoutMs, QByteArray &body) const {
    platform::HttpResponse response;
    try {
        response = platform::SyncHttp::get(mUrl, timeoutMs, maxBytes);
    } catch (const platform::NetworkException &) {
        return std::nullopt;
    }
    if (response.status != 200 || response.body.isEmpty()) {
        return std::nullopt;
    }
    body = response.body;
    return ReleaseListing::parse(body, mFolder);
}

ListingLoader::Result ListingLoader::load() const {
    Result result;
    mFolder.ensureExists();
    QByteArray body;
    const int timeoutMs =
        mTimeoutWhenCachedMs > 0 && QFile::exists(mFolder.cachePath()) ? mTimeoutWhenCachedMs : mTimeoutMs;
    if (std::optional<std::vector<Product>> fromServer = fetchFromServer(timeoutMs, body)) {
        result.available = true;
        result.products = std::move(*fromServer);
        if (platform::FileReplacement::replace(mFolder.cachePath(), body)) {
            result.online = true;
        }
        return result;
    }
    QFile cache(mFolder.cachePath());
    if (cache.exists() && cache.size() <= maxBytes && cache.open(QIODevice::ReadOnly)) {
        if (std::optional<std::vector<Product>> cached = ReleaseListing::parse(cache.readAll(), mFolder)) {
            result.available = true;
            result.products = std::move(*cached);
            result.online = false;
        }
    }
    return result;
}

} // namespace databases
