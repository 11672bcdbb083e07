#include "databases/windowdatabases.h"

#include "core/mainmenubar.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>

namespace {
const QColor accent(0x25, 0x96, 0xBE);
constexpr QSize windowSize(664, 474);
} // namespace

windowDatabases::windowDatabases(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("windowDatabases"));
    setWindowTitle(QStringLiteral("Cendrivox Documentation Viewer"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setMenuBar(MainMenuBar::instance().createFor(this));
    setCentralWidget(new QWidget(this));
    setFixedSize(windowSize.width(), windowSize.height() + menuBar()->sizeHint().height());
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void windowDatabases::closeEvent(QCloseEvent *event) {
    if (Event_CancelClosing()) {
        event->ignore();
        return;
    }
    event->accept();
}

void windowDatabases::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), accent);
}
