#include "core/docstore/sqlitestatement.h"

#include "platform/errors.h"

#include <sqlite3.h>

namespace core {

SqliteStatement::SqliteStatement(sqlite3 *db, const char *sql) : mDb(db) {
    if (sqlite3_prepare_v2(mDb, sql, -1, &mStatement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(mStatement);
        mStatement = nullptr;
        throwLastError(mDb);
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(mStatement);
}

void SqliteStatement::bindInt64(int index, qint64 value) {
    if (sqlite3_bind_int64(mStatement, index, value) != SQLITE_OK) {
        throwLastError(mDb);
    }
}

bool SqliteStatement::step() {
    switch (sqlite3_step(mStatement)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        throwLastError(mDb);
    }
}

void SqliteStatement::reset() {
    // The error of a failed step was raised by step(); reset repeats it, so its answer is not read.
    sqlite3_reset(mStatement);
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(mStatement);
}

int SqliteStatement::columnIndex(const char *name) const {
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        const char *column = sqlite3_column_name(mStatement, i);
        if (column && sqlite3_stricmp(column, name) == 0) {
            return i;
        }
    }
    return -1;
}

void SqliteStatement::throwLastError(sqlite3 *db) {
    throw platform::DatabaseException(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_errcode(db));
}

} // namespace core
