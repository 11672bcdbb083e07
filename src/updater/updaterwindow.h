#pragma once

#include <QDialog>
#include <QImage>

// The update window: tells of a newer build and its change notes.
class UpdaterWindow : public QDialog {
    Q_OBJECT
public:
    UpdaterWindow(const QString &versionText, const QString &changes, const QString &packageUrl,
                  const QString &appName, const QImage &logo, const QString &downloadLocation,
                  bool useActualFilename, QWidget *parent = nullptr);

    const QString &versionText() const { return mVersionText; }
    const QString &changes() const { return mChanges; }
    const QString &packageUrl() const { return mPackageUrl; }

private:
    QString mVersionText;
    QString mChanges;
    QString mPackageUrl;
    QString mDownloadLocation;
    bool mUseActualFilename;
};
