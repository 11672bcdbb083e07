#pragma once

// The redirect cases that every HTTP client of the program must pass: a redirect is followed
// only to an address the program may fetch. 0.0.0.0 reaches this machine without being a
// loopback name, so it stands in for any other host.

#include "common/localhttpserver.h"

#include <QTest>

namespace cvxtest {

// Adds the columns "host" and "followed" and one row a case.
inline void addRedirectCases() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("followed");
    QTest::newRow("loopback") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("not loopback") << QStringLiteral("0.0.0.0") << false;
}

// A route that answers with `status` and sends the client to `path` on `host`, at the server's port.
inline LocalHttpServer::Route redirectRoute(int status, const QString &host, const LocalHttpServer &server,
                                            const QString &path) {
    LocalHttpServer::Route route;
    route.status = status;
    route.headers = {
        {"Location", QStringLiteral("http://%1:%2%3").arg(host).arg(server.port()).arg(path).toUtf8()}};
    return route;
}

} // namespace cvxtest
