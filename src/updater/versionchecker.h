#pragma once

#include "core/updatechecker.h"

#include <QImage>
#include <QString>

#include <functional>

class QDomElement;

namespace updater {

// The values a check collects from the update list's entries for this application.
struct UpdateOffer {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 bug = 0;
    qint64 build = 0;
    QString packageUrl;
    QString changes;

    // "1.0.18 (BUILD 33)"
    QString versionText() const;
};

// Asks the update server whether a newer build exists and offers it.
class VersionChecker : public core::UpdateChecker {
public:
    // The update list is a few entries; anything far larger is not one.
    static constexpr int maxListBytes = 1024 * 1024;

    VersionChecker(const QString &appName, const QString &serverAddress, const QImage &logo);

    void setDownloadLocation(const QString &folder) override { DownloadLocation = folder; }
    void setUseActualFilename(bool useActualFilename) override { UseActualFilename = useActualFilename; }
    void setRequestTimeout(int milliseconds) override { RequestTimeoutMs = milliseconds; }
    void CheckForNewVersion(bool silent) override;
    bool serverWasSilent() const override { return mServerSilent; }

    // Shows the update window modally; tests replace it.
    std::function<void(const UpdateOffer &)> showUpdateWindow;

    QString DownloadLocation;
    bool UseActualFilename = false;
    // The bound of the list request.
    int RequestTimeoutMs = 15000;

    // The update list's address for a build of the given stage.
    QString listAddress(int stageCode) const;
    // The leading number of an element's text, truncated toward zero; 0 when there is none.
    static qint64 readNumber(const QString &text);

private:
    void readEntry(const QDomElement &entry, UpdateOffer &offer) const;
    void decide(const UpdateOffer &offer, bool silent);
    void tellCurrent(bool silent) const;
    void tellFailure(bool silent, const QString &reason) const;

    QString mAppName;
    QString mServerAddress;
    QImage mLogo;
    bool mQuitting = false;
    bool mServerSilent = false;
};

} // namespace updater
