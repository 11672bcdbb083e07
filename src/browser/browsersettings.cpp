#include "browser/browsersettings.h"

#include "core/settings/settingskit.h"
#include "platform/errors.h"
#include "platform/unhandled.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>

namespace browser {

namespace {
bool writeFailureReported = false;
} // namespace

QString BrowserSettings::colorMode() const {
    const QString fallback = QStringLiteral("Auto");
    if (!mStore) {
        return fallback;
    }
    try {
        return mStore->Lookup(QLatin1String(kColorMode), fallback).toString();
    } catch (const platform::RuntimeException &) {
        return fallback;
    }
}

void BrowserSettings::setColorMode(const QString &mode) {
    if (!mStore) {
        throw platform::DatabaseException(QStringLiteral("Database is not currently available for writing."));
    }
    mStore->Value(QLatin1String(kColorMode), mode);
}

std::optional<StoredBounds> BrowserSettings::bounds() const {
    if (!mStore) {
        return std::nullopt;
    }
    try {
        if (!mStore->HasKey(QLatin1String(kBounds))) {
            return std::nullopt;
        }
        return WindowBounds::parse(mStore->Lookup(QLatin1String(kBounds), QStringLiteral("{}")).toString());
    } catch (const platform::RuntimeException &) {
        return std::nullopt;
    }
}

void BrowserSettings::storeBounds(const QString &json) {
    try {
        if (!mStore) {
            throw platform::DatabaseException(
                QStringLiteral("Database is not currently available for writing."));
        }
        mStore->Value(QLatin1String(kBounds), json);
    } catch (const platform::RuntimeException &) {
        if (writeFailureReported) {
            return;
        }
        writeFailureReported = true;
        // Reported after the move or resize event that caused it has been handled.
        std::exception_ptr failure = std::current_exception();
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [failure] { platform::reportUnhandled(failure); });
    }
}

bool BrowserSettings::hasReportedWriteFailure() {
    return writeFailureReported;
}

void BrowserSettings::resetWriteFailureReportForTesting() {
    writeFailureReported = false;
}

} // namespace browser
