#pragma once

#include <QDialog>
#include <QLabel>
#include <QSizeF>
#include <QUrl>

class QLabel;

namespace core {

// A label that opens an address in the system's browser when pressed.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString &text, QUrl url, QWidget *parent);
    QUrl url() const { return mUrl; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QUrl mUrl;
};

// The framework vendor's badge with rounded corners; pressing it opens the vendor's site.
class BadgeCanvas : public QWidget {
    Q_OBJECT
public:
    explicit BadgeCanvas(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// The About window: title, version and build date, the framework line, the licences of the
// web libraries in every page, the framework badge and the rights line.
class windowAbout : public QDialog {
    Q_OBJECT
public:
    explicit windowAbout(QWidget *parent = nullptr);

    static QUrl vendorSite();
    static QUrl bootstrapLicense();
    static QUrl markJsLicense();
    static QUrl highlightJsLicense();

    // The size at which a picture of `picture` pixels covers an area of `area` points from
    // its top-left corner: the larger of the two ratios, a ratio of exactly 0 counting as 1.
    static QSizeF coverSize(QSizeF area, QSize picture);
    static QString versionText();
    static QString copyrightText();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *addLabel(const QString &name, const QString &text, const QRect &geometry, int pointSize,
                     bool bold);
};

} // namespace core
