#include "core/docstore/documentationdatabase.h"

#include "core/docstore/documentationloader.h"
#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>

#include <sqlite3.h>

namespace core {

namespace {

QString nextConnectionName() {
    static std::atomic<quint64> counter{0};
    return QStringLiteral("cvx.docstore.%1").arg(++counter);
}

} // namespace

DocumentationDatabase::DocumentationDatabase(QString path, QObject *parent)
    : QObject(parent), mPath(std::move(path)), mConnectionName(nextConnectionName()) {
    mThread = QThread::create([this] { run(); });
    mThread->setObjectName(QStringLiteral("docstore loader"));
    mThread->setParent(this);
    connect(mThread, &QThread::finished, this, &DocumentationDatabase::threadFinished);
}

DocumentationDatabase::~DocumentationDatabase() {
    Close();
    mThread->wait();
}

void DocumentationDatabase::Start() {
    if (mStarted) {
        return;
    }
    mStarted = true;
    if (mPath.isEmpty() || mClosed) {
        return;
    }
    mThread->start();
}

void DocumentationDatabase::Close() {
    mClosed = true;
    mLoadedCall.cancel();
    mCancelled = true;
    const std::lock_guard<std::mutex> lock(mHandleMutex);
    if (mHandle) {
        // Stops a statement that is inside one long step; the loader sees the flag between rows.
        sqlite3_interrupt(mHandle);
    }
}

void DocumentationDatabase::run() noexcept {
    try {
        mLoadedItems = loadFile();
    } catch (const DocumentationLoader::Cancelled &) {
        mLoadedItems.clear();
    } catch (const platform::RuntimeException &error) {
        mFailed = true;
        mFailure = error.message();
    } catch (const std::exception &error) {
        mFailed = true;
        mFailure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        mFailed = true;
        mFailure = QStringLiteral("Unknown error while loading the documentation database.");
    }
    if (mFailed) {
        mLoadedItems.clear();
    }
}

std::vector<DocumentationObjectPtr> DocumentationDatabase::loadFile() {
    // Checked first for a clear message; the read-only connection never creates a file either.
    if (!QFileInfo::exists(mPath)) {
        throw platform::DatabaseException(QStringLiteral("The documentation database \"%1\" does not exist.")
                                              .arg(QDir::toNativeSeparators(mPath)));
    }
    // The connection is registered, used and removed on this thread: Qt binds it to its thread.
    struct Registration {
        const QString &name;
        ~Registration() { QSqlDatabase::removeDatabase(name); }
    } registration{mConnectionName};
    return loadOver(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mConnectionName));
}

std::vector<DocumentationObjectPtr> DocumentationDatabase::loadOver(QSqlDatabase connection) {
    connection.setDatabaseName(mPath);
    connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!connection.open()) {
        const QSqlError error = connection.lastError();
        throw platform::DatabaseException(error.databaseText().isEmpty() ? error.text()
                                                                         : error.databaseText(),
                                          error.nativeErrorCode().toInt());
    }
    struct Closing {
        DocumentationDatabase &store;
        QSqlDatabase &connection;
        ~Closing() {
            {
                const std::lock_guard<std::mutex> lock(store.mHandleMutex);
                store.mHandle = nullptr;
            }
            connection.close();
        }
    } closing{*this, connection};
    {
        const std::lock_guard<std::mutex> lock(mHandleMutex);
        mHandle = DocumentationLoader::engineHandle(connection);
    }
    DocumentationLoader loader(connection, mCancelled);
    return loader.load();
}

void DocumentationDatabase::threadFinished() {
    if (mClosed) {
        return;
    }
    if (mFailed) {
        emit LoadFailed(mFailure);
        return;
    }
    mItems = std::move(mLoadedItems);
    mLoadedItems.clear();
    mLoadedCall.schedule(1, [this] { raiseLoaded(); });
}

void DocumentationDatabase::raiseLoaded() {
    emit Loaded(this);
}

} // namespace core
