#include "updater/updaterwindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

UpdaterWindow::UpdaterWindow(const QString &versionText, const QString &changes, const QString &packageUrl,
                             const QString &appName, const QImage &logo, const QString &downloadLocation,
                             bool useActualFilename, QWidget *parent)
    : QDialog(parent), mVersionText(versionText), mChanges(changes), mPackageUrl(packageUrl),
      mDownloadLocation(downloadLocation), mUseActualFilename(useActualFilename) {
    setObjectName(QStringLiteral("UpdaterWindow"));
    setWindowTitle(appName);
    auto *layout = new QVBoxLayout(this);
    if (!logo.isNull()) {
        auto *logoLabel = new QLabel(this);
        logoLabel->setPixmap(QPixmap::fromImage(logo.scaledToHeight(48, Qt::SmoothTransformation)));
        layout->addWidget(logoLabel);
    }
    auto *label = new QLabel(QStringLiteral("A new version is available: ") + versionText, this);
    label->setObjectName(QStringLiteral("UpdateLabel"));
    layout->addWidget(label);
    auto *notes = new QPlainTextEdit(changes, this);
    notes->setObjectName(QStringLiteral("ChangesArea"));
    notes->setReadOnly(true);
    layout->addWidget(notes);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(480, 320);
}
