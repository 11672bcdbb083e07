#pragma once

// A stand-in for the desktop's opener, first on PATH while it lives: it records each argument
// it is given, one a line, and exits with the status asked for (or never, when told to hang).

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace cvxtest {

class XdgOpenStub {
public:
    explicit XdgOpenStub(int exitStatus = 0, bool hang = false) : mOldPath(qgetenv("PATH")) {
        const QString record = mDir.filePath(QStringLiteral("calls.txt"));
        QFile script(mDir.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        QByteArray body = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(record) + "'\n";
        if (hang) {
            body += "sleep 30\n";
        }
        body += "exit " + QByteArray::number(exitStatus) + "\n";
        script.write(body);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        mRecord = record;
        qputenv("PATH", QFile::encodeName(mDir.path()) + ":" + mOldPath);
    }
    ~XdgOpenStub() { qputenv("PATH", mOldPath); }

    QString folder() const { return mDir.path(); }
    QStringList calls() const {
        QFile file(mRecord);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QByteArray mOldPath;
    QTemporaryDir mDir;
    QString mRecord;
};

} // namespace cvxtest
