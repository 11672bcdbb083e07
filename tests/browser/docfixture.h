#pragma once

// Builds small documentation databases (table "objects") for the browser's tests and benchmark.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>

namespace cvxtest {

struct DocRow {
    qint64 id;
    QString name;
    QString content;
    QVariant parent; // null: a top-level row
    QString tableOfContents;
};

// Writes the rows into a new database file at `path`; `each` may add rows in the same transaction.
inline void writeDocDatabase(const QString &path, const QList<DocRow> &rows,
                             const std::function<void(QSqlQuery &)> &each = {}) {
    const QString connection = QStringLiteral("docfixture ") + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            qFatal("fixture: %s", qPrintable(db.lastError().text()));
        }
        QSqlQuery query(db);
        query.exec(QStringLiteral("CREATE TABLE objects (id INTEGER PRIMARY KEY, name TEXT, content TEXT, "
                                  "parent INTEGER, tableofcontents TEXT)"));
        query.exec(QStringLiteral("CREATE INDEX objects_parent ON objects(parent)"));
        db.transaction();
        query.prepare(QStringLiteral("INSERT INTO objects (id, name, content, parent, tableofcontents) "
                                     "VALUES (?, ?, ?, ?, ?)"));
        for (const DocRow &row : rows) {
            query.addBindValue(row.id);
            query.addBindValue(row.name);
            query.addBindValue(row.content);
            query.addBindValue(row.parent);
            query.addBindValue(row.tableOfContents);
            if (!query.exec()) {
                qFatal("fixture row: %s", qPrintable(query.lastError().text()));
            }
        }
        if (each) {
            each(query);
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// A page with anchors for its sections, tall enough to scroll between them.
inline QString pageWithSections(const QString &title, const QStringList &sectionIds) {
    QString html = QStringLiteral("<h1>%1</h1>").arg(title.toHtmlEscaped());
    for (const QString &id : sectionIds) {
        html += QStringLiteral("<a id=\"%1\"></a><h2>%1</h2>").arg(id.toHtmlEscaped());
        for (int i = 0; i < 40; ++i) {
            html += QStringLiteral("<p>Paragraph %1 of %2.</p>").arg(i).arg(id.toHtmlEscaped());
        }
    }
    return html;
}

// The tree most browser tests use:
//   Guides (no page)             > Controls (page, sections) > Buttons (page)
//   Reference (page, sections "Overview", "Properties")
//   Empty <b>x</b> (no page, nothing below)
inline void writeStandardDocDatabase(const QString &path) {
    writeDocDatabase(
        path, {{1, QStringLiteral("Guides"), QString(), QVariant(), QString()},
               {2, QStringLiteral("Controls"),
                pageWithSections(QStringLiteral("Controls"), {QStringLiteral("getting-started")}), 1,
                QStringLiteral("{\"Getting Started\":[],\"What\'s New\":[1],\"Events & Methods\":null}")},
               {3, QStringLiteral("Buttons"), QStringLiteral("<p>Buttons</p>"), 2, QString()},
               {4, QStringLiteral("Reference"),
                pageWithSections(QStringLiteral("Reference"),
                                 {QStringLiteral("overview"), QStringLiteral("properties")}),
                QVariant(), QStringLiteral("{\"Overview\":[],\"Properties\":[]}")},
               {5, QStringLiteral("Empty <b>x</b>"), QString(), QVariant(), QString()}});
}

// The tree the search tests use: "button" and "list" in names and pages, and a page whose text
// would break out of a script if it were not escaped.
inline void writeSearchDocDatabase(const QString &path) {
    writeDocDatabase(
        path, {{1, QStringLiteral("Guides"), QString(), QVariant(), QString()},
               {2, QStringLiteral("Buttons"), QStringLiteral("<p>A button and a Button.</p>"), 1, QString()},
               {3, QStringLiteral("Button styles"), QStringLiteral("<p>button</p>"), 2, QString()},
               {4, QStringLiteral("Reference"),
                QStringLiteral("<p>One button.</p><p>Lists and more lists.</p>"), QVariant(), QString()},
               {5, QStringLiteral("Listbox"), QStringLiteral("<p>Rows of a list.</p>"), 4, QString()},
               {6, QStringLiteral("Escaping"),
                QStringLiteral("<p>&lt;/script&gt;&lt;b&gt;x&lt;/b&gt;\"'\\</p>"), QVariant(), QString()}});
}

// 60000 nodes: large enough that a window shows its loading page for a while.
inline void writeBigDocDatabase(const QString &path) {
    writeDocDatabase(path, {}, [](QSqlQuery &query) {
        for (int i = 1; i <= 60000; ++i) {
            query.addBindValue(i);
            query.addBindValue(QStringLiteral("Node %1").arg(i));
            query.addBindValue(QStringLiteral("<p>%1</p>").arg(i));
            query.addBindValue(i > 100 ? QVariant(i % 100 + 1) : QVariant());
            query.addBindValue(QString());
            query.exec();
        }
    });
}

} // namespace cvxtest
