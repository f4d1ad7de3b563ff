/*
 * Builds new SQLite database files from SQL scripts that are compiled into the library as Qt
 * resources, and runs such scripts one statement at a time. resourceText reads a script,
 * splitSqlStatements cuts it at its ending semicolons, and executeScript runs the pieces inside a
 * savepoint, so each script lands whole or not at all. loadReferenceData and loadDemoData wrap two
 * steps in one more savepoint of their own. createDatabaseFile claims the file name exclusively
 * and opens it on a connection with a name of its own. It runs the fill callback inside one
 * transaction, and on any failure it drops the connection and deletes the file. initDatabaseFile
 * feeds createSchema, loadReferenceData and, on request, loadDemoData into that frame, and
 * ensureIndexes adds missing indexes to existing files.
 */
#include "core/database/DatabaseSetup.h"

#include "core/shell/Errors.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <utility>
#include <vector>

// Resources of a static library must be registered by name from the global namespace.
static void registerDatabaseResources()
{
    // Reached only through the one-time static in initDatabaseResources, so the resources are
    // registered at most once per process.
    Q_INIT_RESOURCE(keldar_database);
}

namespace keldar::db {
namespace {

QString resourceText(const QString &name)
{
    // Registers the resources first, so reading works even when this is the first call into the
    // module.
    initDatabaseResources();
    QFile file(QStringLiteral(":/keldar/database/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing script throws Error, not DbError, so the DbError catch in ensureIndexes does
        // not swallow it.
        throw Error(QStringLiteral("The built-in database script '%1' is missing.").arg(name));
    }
    return QString::fromUtf8(file.readAll());
}

bool isTransactionStatement(const QString &statement)
{
    // Takes the first word after whitespace is collapsed, in upper case: "  begin\n transaction"
    // gives "BEGIN". Comments are already gone after splitting, so the word is the real keyword.
    const QString first = statement.simplified().section(QLatin1Char(' '), 0, 0).toUpper();
    return first == QLatin1String("BEGIN") || first == QLatin1String("COMMIT") ||
           first == QLatin1String("END") || first == QLatin1String("ROLLBACK");
}

void execOrThrow(QSqlQuery &query, const QString &statement, const QString &what)
{
    // The same query object is reused for every statement. The DbError text holds the driver's
    // error and the failing statement, and `what` fills in the subject.
    if (!query.exec(statement)) {
        throw DbError(QStringLiteral("The %1 could not be written: %2\nStatement: %3")
                          .arg(what, query.lastError().text(), statement));
    }
}

/// Runs `work` inside a savepoint: all of it stays, or (on an error) none of it.
template <typename Work> void inSavepoint(QSqlDatabase &db, const QString &what, Work work)
{
    // Uses a savepoint rather than a transaction, so it nests inside the transaction of
    // createDatabaseFile or inside another inSavepoint.
    QSqlQuery query(db);
    execOrThrow(query, QStringLiteral("SAVEPOINT keldar_setup"), what);
    try {
        work();
    } catch (...) {
        // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE has to follow.
        // Both results are ignored so that the original exception is rethrown unchanged.
        query.exec(QStringLiteral("ROLLBACK TO keldar_setup"));
        query.exec(QStringLiteral("RELEASE keldar_setup"));
        throw;
    }
    execOrThrow(query, QStringLiteral("RELEASE keldar_setup"), what);
}

/// Replaces the placeholder "~/MirleProjects" at the start of the demo's project paths by
/// `projectsFolder`.
void placeDemoProjects(QSqlDatabase &db, const QString &projectsFolder)
{
    const QString placeholder = QStringLiteral("~/MirleProjects");
    // Trailing slashes are cut, but a lone "/" stays, because of the size > 1 test: "C:\Data\"
    // becomes "C:/Data".
    QString folder = QDir::fromNativeSeparators(projectsFolder);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    QSqlQuery select(db);
    select.setForwardOnly(true);
    if (!select.exec(QStringLiteral("SELECT ProjectID, Path FROM Projects"))) {
        throw DbError(QStringLiteral("The demo projects could not be read: %1")
                          .arg(select.lastError().text()));
    }
    // All matching rows are read first and the select is finished before any UPDATE runs, so no
    // reading cursor on Projects is open while the table is written.
    std::vector<std::pair<qlonglong, QString>> updates;
    while (select.next()) {
        const QString path = select.value(1).toString();
        // Matches the exact placeholder, or the placeholder followed by '/'. A longer folder name
        // that only starts with it is left alone. With folder "/home/u/P", placeholder + "/Demo"
        // becomes "/home/u/P/Demo".
        if (path == placeholder || path.startsWith(placeholder + QLatin1Char('/'))) {
            updates.emplace_back(select.value(0).toLongLong(),
                                 folder + path.mid(placeholder.size()));
        }
    }
    select.finish();
    QSqlQuery update(db);
    if (!update.prepare(QStringLiteral("UPDATE Projects SET Path = ? WHERE ProjectID = ?"))) {
        throw DbError(QStringLiteral("The demo projects could not be placed: %1")
                          .arg(update.lastError().text()));
    }
    for (const auto &[projectId, path] : updates) {
        // The bind order, path then id, follows the order of the two '?' in the prepared UPDATE.
        // Binds are added again for each row.
        update.addBindValue(path);
        update.addBindValue(projectId);
        if (!update.exec()) {
            throw DbError(QStringLiteral("The demo projects could not be placed: %1")
                              .arg(update.lastError().text()));
        }
    }
}

QString uniqueConnectionName()
{
    // The atomic counter gives every call a distinct connection name, even across threads, so two
    // creations never share one named QSqlDatabase connection.
    static QAtomicInt counter;
    return QStringLiteral("keldar-init-db-%1").arg(counter.fetchAndAddRelaxed(1));
}

void removeDatabaseFiles(const QString &path)
{
    QFile::remove(path);
    // Also removes SQLite's rollback journal next to the file. Failures of either removal are
    // ignored.
    QFile::remove(path + QStringLiteral("-journal"));
}

} // namespace

void initDatabaseResources()
{
    // A function-local static is initialised exactly once, even under concurrent first calls, so
    // the lambda runs a single time.
    static const bool registered = [] {
        registerDatabaseResources();
        return true;
    }();
    (void)registered;
}

QStringList splitSqlStatements(const QString &script)
{
    QStringList statements;
    QString current;
    const qsizetype size = script.size();
    // Keeps only non-blank statements, so ";;" or a script that ends with ';' adds no empty
    // entries.
    auto flush = [&] {
        const QString statement = current.trimmed();
        if (!statement.isEmpty()) {
            statements.append(statement);
        }
        current.clear();
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < size ? script.at(i + 1) : QChar();
        // A "--" comment runs to the end of its line. A newline takes its place so that the words
        // on either side stay apart, and the for loop's ++i then steps past the '\n' where the
        // scan stopped.
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < size && script.at(i) != QLatin1Char('\n')) {
                ++i;
            }
            current.append(QLatin1Char('\n'));
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i += 2;
            while (i < size && !(script.at(i) == QLatin1Char('*') && i + 1 < size &&
                                 script.at(i + 1) == QLatin1Char('/'))) {
                ++i;
            }
            ++i; // on the closing '/'
            current.append(QLatin1Char(' '));
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
                   c == QLatin1Char('[')) {
            // A quoted literal or name runs to its closing quote; a doubled quote stays inside.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            current.append(c);
            ++i;
            while (i < size) {
                current.append(script.at(i));
                if (script.at(i) == close) {
                    // A doubled quote such as 'it''s' is kept and the literal goes on. A ']' never
                    // doubles this way, so "]]" ends a bracketed name at the first ']'. An
                    // unclosed literal takes the rest of the script.
                    if (close != QLatin1Char(']') && i + 1 < size && script.at(i + 1) == close) {
                        current.append(script.at(++i));
                    } else {
                        break;
                    }
                }
                ++i;
            }
        } else if (c == QLatin1Char(';')) {
            flush();
        } else {
            current.append(c);
        }
    }
    // Keeps a last statement that has no ';' after it. For example, "CREATE TABLE a(x);; --
    // c\nINSERT INTO a VALUES('x;y')" gives exactly two statements.
    flush();
    return statements;
}

void executeScript(QSqlDatabase &db, const QString &script, const QString &what)
{
    // The whole script is split before the savepoint is opened.
    const QStringList statements = splitSqlStatements(script);
    inSavepoint(db, what, [&] {
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            // Skipped because BEGIN would fail inside the transaction that is already open, and
            // COMMIT, END or ROLLBACK would end it.
            if (!isTransactionStatement(statement)) {
                execOrThrow(query, statement, what);
            }
        }
    });
}

void createSchema(QSqlDatabase &db)
{
    executeScript(db, resourceText(QStringLiteral("schema.sql")),
                  QStringLiteral("database schema"));
}

bool ensureIndexes(QSqlDatabase &db)
{
    QStringList present;
    {
        QSqlQuery query(db);
        // If the index list cannot be read, the function gives up without writing anything.
        if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"))) {
            return false;
        }
        while (query.next()) {
            // Names are compared in lower case, because SQLite names ignore case.
            present << query.value(0).toString().toLower();
        }
    }
    // Only statements that start with "CREATE INDEX IF NOT EXISTS <name>" count. Other index forms
    // in schema.sql are never added here.
    static const QRegularExpression indexName(
        QStringLiteral("^\\s*CREATE\\s+INDEX\\s+IF\\s+NOT\\s+EXISTS\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList missing;
    for (const QString &statement : splitSqlStatements(resourceText(QStringLiteral("schema.sql")))) {
        const QRegularExpressionMatch match = indexName.match(statement);
        if (match.hasMatch() && !present.contains(match.captured(1).toLower())) {
            missing << statement;
        }
    }
    if (missing.isEmpty()) {
        return true;
    }
    try {
        // The missing statements are joined with ';' so that executeScript splits them again, and
        // they all run in one savepoint: all of them are added or none.
        executeScript(db, missing.join(QLatin1Char(';')), QStringLiteral("database indexes"));
    } catch (const DbError &) {
        // Only DbError is caught. An Error from a missing resource still propagates.
        return false; // a read-only or busy file: the program works on, only more slowly
    }
    return true;
}

void loadReferenceData(QSqlDatabase &db)
{
    const QString what = QStringLiteral("reference data");
    // The outer savepoint covers both scripts. If the second script fails, the first one's rows,
    // already released by its inner savepoint, are undone too.
    inSavepoint(db, what, [&] {
        executeScript(db, resourceText(QStringLiteral("reference.sql")), what);
        executeScript(db, resourceText(QStringLiteral("reference-options.sql")), what);
    });
}

QString defaultDemoProjectsFolder()
{
    return QDir::homePath() + QStringLiteral("/MirleProjects");
}

void loadDemoData(QSqlDatabase &db)
{
    loadDemoData(db, defaultDemoProjectsFolder());
}

void loadDemoData(QSqlDatabase &db, const QString &projectsFolder)
{
    const QString what = QStringLiteral("demo data");
    // The demo rows and the rewrite of their paths land together or not at all.
    inSavepoint(db, what, [&] {
        executeScript(db, resourceText(QStringLiteral("demo.sql")), what);
        placeDemoProjects(db, projectsFolder);
    });
}

void initDatabaseFile(const QString &path, bool demo)
{
    initDatabaseFile(path, demo, defaultDemoProjectsFolder());
}

void initDatabaseFile(const QString &path, bool demo, const QString &projectsFolder)
{
    // The order matters: the reference data needs the tables, and the demo data needs the
    // reference data.
    createDatabaseFile(path, [&](QSqlDatabase &db) {
        createSchema(db);
        loadReferenceData(db);
        if (demo) {
            loadDemoData(db, projectsFolder);
        }
    });
}

void createDatabaseFile(const QString &path, const std::function<void(QSqlDatabase &)> &fill)
{
    if (path.isEmpty()) {
        throw Error(QStringLiteral("No name was given for the new database file."));
    }
    const QFileInfo info(path);
    // Checked early for a clear message. The exclusive open below still guards against a file
    // created in between.
    if (info.exists()) {
        throw Error(QStringLiteral("The database file '%1' exists already; it is left as it is.")
                        .arg(path));
    }
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(info.absolutePath())) {
        throw IoError(
            QStringLiteral("The folder '%1' could not be created.").arg(info.absolutePath()),
            info.absolutePath());
    }
    {
        // Claim the name first, so that a file made meanwhile by someone else is never touched.
        QFile claim(path);
        // NewOnly fails when the file exists, which makes the check and the creation a single
        // step. The empty file is closed at the end of this block, before SQLite opens it.
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Tells a file that appeared in the meantime apart from any other I/O failure.
            if (claim.exists()) {
                throw Error(
                    QStringLiteral("The database file '%1' exists already; it is left as it is.")
                        .arg(path));
            }
            throw IoError(QStringLiteral("The database file '%1' could not be created: %2")
                              .arg(path, claim.errorString()),
                          path);
        }
    }

    const QString connectionName = uniqueConnectionName();
    try {
        // The db handle lives only inside this try block, so it is gone before removeDatabase runs
        // on either path.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        try {
            if (!db.open()) {
                throw DbError(QStringLiteral("The database file '%1' could not be opened: %2")
                                  .arg(path, db.lastError().text()));
            }
            // All of fill runs in one transaction. Any throw inside rolls it back and closes the
            // connection before rethrowing.
            if (!db.transaction()) {
                throw DbError(QStringLiteral("The database file '%1' could not be written: %2")
                                  .arg(path, db.lastError().text()));
            }
            try {
                fill(db);
                if (!db.commit()) {
                    throw DbError(QStringLiteral("The database file '%1' could not be written: %2")
                                      .arg(path, db.lastError().text()));
                }
            } catch (...) {
                db.rollback();
                throw;
            }
        } catch (...) {
            db.close();
            throw;
        }
        db.close();
    } catch (...) {
        // On any failure the connection is dropped and the file, including a file that was only
        // claimed and is still empty, is deleted along with its journal.
        QSqlDatabase::removeDatabase(connectionName);
        removeDatabaseFiles(path);
        throw;
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace keldar::db
