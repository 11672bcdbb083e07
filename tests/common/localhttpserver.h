#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for tests: answers each path with a fixed status and
// body, or stays silent to show what a hanging server does to the client.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace cvxtest {

class LocalHttpServer : public QObject {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        bool silent = false;      // accept the connection, never answer
        int dropAfterBytes = -1;  // send the header and this many body bytes, then close
        int stallAfterBytes = -1; // send the header and this many body bytes, then stay open
        QList<QPair<QByteArray, QByteArray>> headers; // further response headers
        int chunkBytes = 0;                           // above 0: send the body in pieces of this size...
        int chunkDelayMs = 0;                         // ...this far apart
        bool omitContentLength = false;               // the body ends when the connection closes
    };

    explicit LocalHttpServer(QObject *parent = nullptr) : QObject(parent) {
        mServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&mServer, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    quint16 port() const { return mServer.serverPort(); }
    QUrl url(const QString &path = {}) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    void setRoute(const QString &path, Route route) { mRoutes.insert(path, std::move(route)); }
    void setRoute(const QString &path, int status, const QByteArray &body) {
        Route r;
        r.status = status;
        r.body = body;
        mRoutes.insert(path, r);
    }
    const QStringList &requestedPaths() const { return mRequested; }
    // The most requests that were being answered at the same time.
    int maxConcurrentRequests() const { return mMaxActive; }

private:
    void accept() {
        while (QTcpSocket *socket = mServer.nextPendingConnection()) {
            socket->setParent(this);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    }

    void serve(QTcpSocket *socket) {
        QByteArray &buffer = mBuffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        mBuffers.remove(socket);
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
        mRequested << path;
        ++mActive;
        mMaxActive = qMax(mMaxActive, mActive);
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { --mActive; });
        Route route;
        if (mRoutes.contains(path)) {
            route = mRoutes.value(path);
        } else {
            route.status = 404;
            route.body = "not found";
        }
        if (route.silent) {
            return;
        }
        QByteArray header = "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n";
        header += "Content-Type: " + route.contentType + "\r\n";
        if (!route.omitContentLength) {
            header += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        }
        for (const auto &extra : route.headers) {
            header += extra.first + ": " + extra.second + "\r\n";
        }
        header += "Connection: close\r\n\r\n";
        socket->write(header);
        if (route.stallAfterBytes >= 0) {
            socket->write(route.body.left(route.stallAfterBytes));
            socket->flush();
            return;
        }
        if (route.dropAfterBytes >= 0) {
            socket->write(route.body.left(route.dropAfterBytes));
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        if (route.chunkBytes > 0) {
            sendInPieces(socket, route.body, route.chunkBytes, route.chunkDelayMs);
            return;
        }
        socket->write(route.body);
        socket->disconnectFromHost();
    }

    void sendInPieces(QTcpSocket *socket, QByteArray rest, int size, int delayMs) {
        QPointer<QTcpSocket> alive(socket);
        socket->write(rest.left(size));
        rest.remove(0, size);
        if (rest.isEmpty()) {
            socket->disconnectFromHost();
            return;
        }
        QTimer::singleShot(delayMs, this, [this, alive, rest, size, delayMs] {
            if (alive) {
                sendInPieces(alive, rest, size, delayMs);
            }
        });
    }

    QTcpServer mServer;
    QHash<QString, Route> mRoutes;
    QHash<QTcpSocket *, QByteArray> mBuffers;
    QStringList mRequested;
    int mActive = 0;
    int mMaxActive = 0;
};

// Statuses whose body is not the whole resource asked for (a proxy's changed copy, a part of the
// file): a download takes only a complete 200.
inline QList<int> statusesNotWhole() {
    return {203, 206};
}

// `body` answered with such a status; a part says which part it is.
inline LocalHttpServer::Route answerNotWhole(int status, const QByteArray &body) {
    LocalHttpServer::Route route;
    route.status = status;
    route.body = body;
    if (status == 206) {
        route.headers = {{"Content-Range", "bytes 0-" + QByteArray::number(body.size() - 1) + "/" +
                                               QByteArray::number(body.size() * 2)}};
    }
    return route;
}

} // namespace cvxtest
