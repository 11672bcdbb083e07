#include "updater/versionchecker.h"

#include "core/app.h"
#include "platform/desktop.h"
#include "platform/errors.h"
#include "platform/synchttp.h"
#include "updater/updaterwindow.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace updater {

QString UpdateOffer::versionText() const {
    return QStringLiteral("%1.%2.%3 (BUILD %4)").arg(major).arg(minor).arg(bug).arg(build);
}

VersionChecker::VersionChecker(const QString &appName, const QString &serverAddress, const QImage &logo)
    : mAppName(appName), mServerAddress(serverAddress), mLogo(logo) {
    showUpdateWindow = [this](const UpdateOffer &offer) {
        UpdaterWindow window(offer.versionText(), offer.changes, offer.packageUrl, mAppName, mLogo,
                             DownloadLocation, UseActualFilename);
        window.exec();
        mQuitting = window.quitRequested();
    };
}

QString VersionChecker::listAddress(int stageCode) const {
    return mServerAddress + (stageCode == core::App::StageCodeBeta ? QStringLiteral("/beta/applications.xml")
                                                                   : QStringLiteral("/applications.xml"));
}

qint64 VersionChecker::readNumber(const QString &text) {
    static const QRegularExpression leading(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch()) {
        return 0;
    }
    const double value = match.captured(0).trimmed().toDouble();
    if (!std::isfinite(value) || std::fabs(value) > 9.0e18) {
        return 0;
    }
    return qint64(std::trunc(value));
}

void VersionChecker::readEntry(const QDomElement &entry, UpdateOffer &offer) const {
    for (QDomNode node = entry.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull()) {
            continue;
        }
        const QString name = element.tagName();
        // An element without content reads as empty text.
        const QString text = element.firstChild().nodeValue();
        if (name == QLatin1String("CurrentMajorVersion")) {
            offer.major = readNumber(text);
        } else if (name == QLatin1String("CurrentMinorVersion")) {
            offer.minor = readNumber(text);
        } else if (name == QLatin1String("CurrentBugVersion")) {
            offer.bug = readNumber(text);
        } else if (name == QLatin1String("CurrentBuildVersion")) {
            offer.build = readNumber(text);
        } else if (name == QLatin1String("WinDownload64")) {
            offer.packageUrl = text;
        } else if (name == QLatin1String("WinDownload")) {
            if (offer.packageUrl.isEmpty()) {
                offer.packageUrl = text;
            }
        } else if (name == QLatin1String("Changes")) {
            offer.changes = text;
        }
    }
}

void VersionChecker::tellCurrent(bool silent) const {
    if (!silent) {
        platform::showMessage(nullptr, QStringLiteral("You have the most recent version of ") + mAppName +
                                           QStringLiteral("."));
    }
}

// A check that could not be made is not news that the program is current.
void VersionChecker::tellFailure(bool silent, const QString &reason) const {
    if (!silent) {
        platform::showMessage(nullptr, QStringLiteral("Unable to check for updates of ") + mAppName +
                                           QStringLiteral(". ") + reason);
    }
}

void VersionChecker::decide(const UpdateOffer &offer, bool silent) {
    if (core::App::NonReleaseVersion < offer.build) {
        showUpdateWindow(offer);
    } else {
        tellCurrent(silent);
    }
}

void VersionChecker::CheckForNewVersion(bool silent) {
    const core::App *app = core::App::instance();
    const int stage = app ? app->StageCode() : core::App::StageCodeFinal;
    platform::HttpResponse response;
    mServerSilent = false;
    try {
        response = platform::SyncHttp::get(QUrl(listAddress(stage)), RequestTimeoutMs, maxListBytes);
    } catch (const platform::NetworkException &error) {
        mServerSilent = error.errorNumber() == platform::SyncHttp::timedOutError;
        tellFailure(silent, error.message());
        return;
    }
    // An error page is no update list, even when it happens to be XML.
    if (response.status != 200) {
        tellFailure(silent,
                    QStringLiteral("The update server answered with status %1.").arg(response.status));
        return;
    }
    const QByteArray &body = response.body;
    QDomDocument document;
    QString parseError;
    if (!document.setContent(body, &parseError)) {
        tellFailure(silent, QStringLiteral("The update list could not be read (") + parseError +
                                QStringLiteral(")."));
        return;
    }
    // The values carry over from one matching entry to the next.
    UpdateOffer offer;
    const QDomElement root = document.documentElement();
    const QDomNodeList entries = root.childNodes();
    for (int i = 0; i < entries.count(); ++i) {
        const QDomElement entry = entries.at(i).toElement();
        if (entry.isNull() || entry.attribute(QStringLiteral("AppName")) != mAppName) {
            continue;
        }
        readEntry(entry, offer);
        decide(offer, silent);
        // The program is ending: a further offer or message would only flash past.
        if (mQuitting || (core::App::instance() && core::App::instance()->isQuitting())) {
            return;
        }
    }
}

} // namespace updater
