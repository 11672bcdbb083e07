#pragma once

#include "core/docstore/documentationobject.h"
#include "platform/deferred.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

class QSqlDatabase;
class QThread;
struct sqlite3;

namespace core {

// The store of one documentation database file: a loader thread that opens its own read-only
// connection, reads the whole tree of table "objects" and hands it to the user-interface thread.
// Items() is only assigned once the whole tree is built; a failed load is reported, never
// presented as a (partial) tree.
class DocumentationDatabase : public QObject {
    Q_OBJECT
public:
    // An empty path is no file: Start() then reads nothing and raises nothing.
    explicit DocumentationDatabase(QString path, QObject *parent = nullptr);
    // Cancels a running load and waits for its thread.
    ~DocumentationDatabase() override;

    // Starts the loader thread and returns at once. A store loads once; later calls do nothing.
    void Start();
    // For the window's closing: cancels a running load (its thread closes its own connection)
    // and drops any pending Loaded. No signal arrives after Close.
    void Close();

    // The top-level nodes with their whole subtrees, in the order of the top-level query;
    // empty until the load has succeeded.
    const std::vector<DocumentationObjectPtr> &Items() const { return mItems; }
    const QString &path() const { return mPath; }
    // The name of this store's connection in QSqlDatabase's registry, unique per store.
    const QString &connectionName() const { return mConnectionName; }

signals:
    // On the user-interface thread, 1 ms after the loader thread has ended with the whole tree.
    void Loaded(core::DocumentationDatabase *store);
    // On the user-interface thread when the load failed; the message is the engine's.
    void LoadFailed(const QString &message);

private:
    void run() noexcept;
    std::vector<DocumentationObjectPtr> loadFile();
    std::vector<DocumentationObjectPtr> loadOver(QSqlDatabase connection);
    void threadFinished();
    void raiseLoaded();

    const QString mPath;
    const QString mConnectionName;
    // Made with the store, started by Start(); a child of the store.
    QThread *mThread = nullptr;
    bool mStarted = false;
    bool mClosed = false;
    std::atomic_bool mCancelled{false};
    // The open connection's engine handle, for interrupting a running statement from Close().
    std::mutex mHandleMutex;
    sqlite3 *mHandle = nullptr;
    // Written by the loader thread, read on the user-interface thread after it has finished.
    std::vector<DocumentationObjectPtr> mLoadedItems;
    bool mFailed = false;
    QString mFailure;

    std::vector<DocumentationObjectPtr> mItems;
    platform::DeferredCall mLoadedCall{this};
};

} // namespace core
