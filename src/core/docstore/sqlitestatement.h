#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace core {

// One prepared statement on an open SQLite connection, read through the engine's own interface so
// that column values reach their nodes without passing through QVariant or UTF-16 text.
class SqliteStatement {
public:
    // Throws DatabaseException with the engine's message when the statement is rejected.
    SqliteStatement(sqlite3 *db, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    sqlite3_stmt *handle() const { return mStatement; }
    void bindInt64(int index, qint64 value);
    // True when a row is ready; false after the last one. Throws DatabaseException on a failure.
    bool step();
    // Back before the first row, bindings kept.
    void reset();
    int columnCount() const;
    // The first column of that name, compared without regard to case as SQLite does; -1 if none.
    int columnIndex(const char *name) const;

    // Raises the connection's last error.
    [[noreturn]] static void throwLastError(sqlite3 *db);

private:
    sqlite3 *mDb;
    sqlite3_stmt *mStatement = nullptr;
};

} // namespace core
