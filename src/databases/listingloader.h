#pragma once

#include "databases/versionrecord.h"
#include "databases/versionsfolder.h"

#include <QUrl>

#include <optional>
#include <vector>

namespace databases {

// Fetches the release listing from the server, keeps the last good answer as the cache and
// falls back to it. A bad answer never replaces a good cache: the cache is written, atomically,
// only after the whole answer has been turned into products.
class ListingLoader {
public:
    static constexpr int defaultTimeoutMs = 10000;
    // The wait for a server that was just found silent, when the cache can stand in.
    static constexpr int silentServerTimeoutMs = 500;
    static constexpr qint64 maxBytes = 8 * 1024 * 1024;

    struct Result {
        bool available = false; // false: neither the server nor the cache gave a listing
        std::vector<Product> products;
        // true: from the server; false: from the cache; nullopt: from the server, but the
        // cache could not be written, so the caller keeps its previous state.
        std::optional<bool> online;
    };

    ListingLoader(VersionsFolder folder, QUrl listingUrl, int timeoutMs = defaultTimeoutMs);
    Result load() const;
    // A bound that replaces the time-out when a cached listing exists; a first run keeps the full one.
    void setTimeoutWhenCached(int timeoutMs) { mTimeoutWhenCachedMs = timeoutMs; }

    // The listing's address below the update server's base address.
    static QUrl listingUrl(const QString &serverBase);

private:
    std::optional<std::vector<Product>> fetchFromServer(int timeoutMs, QByteArray &body) const;

    VersionsFolder mFolder;
    QUrl mUrl;
    int mTimeoutMs;
    int mTimeoutWhenCachedMs = 0;
};

} // namespace databases
