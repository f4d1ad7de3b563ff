/*
 * Wraps Qt SQL calls so every statement is prepared with positional bound values and each failure
 * turns into a DbError built by errorOf. run prepares and executes a new one-off query.
 * StatementCache keeps prepared queries keyed by their exact text and runs them again with new
 * binds. Both set forward-only mode, so rows are read once, in order.
 */
#include "core/database/SqlUtil.h"

#include <QSqlError>

namespace keldar::db::sql {

QString quoteName(const QString &name)
{
    QString quoted = name;
    // Doubling each embedded double quote keeps the name a single identifier, so a"b comes out as
    // "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool tableExists(const QSqlDatabase &db, const QString &table)
{
    const QStringList tables = db.tables();
    return std::any_of(tables.begin(), tables.end(), [&table](const QString &t) {
        return t.compare(table, Qt::CaseInsensitive) == 0;
    });
}

DbError errorOf(const QSqlQuery &query, const QString &context)
{
    QString message = context;
    const QSqlError error = query.lastError();
    if (!error.databaseText().isEmpty()) {
        message += QLatin1Char('\n') + error.databaseText();
    }
    // The driver text is added only when it says something the database text has not already said.
    if (!error.driverText().isEmpty() && error.driverText() != error.databaseText()) {
        message += QLatin1Char('\n') + error.driverText();
    }
    return DbError(message);
}

QSqlQuery run(const QSqlDatabase &db, const QString &text, const std::vector<QVariant> &binds)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(text)) {
        throw errorOf(query, QStringLiteral("The database refused a statement."));
    }
    for (const QVariant &bind : binds) {
        query.addBindValue(bind);
    }
    if (!query.exec()) {
        throw errorOf(query, QStringLiteral("The database refused a statement."));
    }
    return query;
}

QSqlQuery &StatementCache::exec(const QSqlDatabase &db, const QString &text,
                                const std::vector<QVariant> &binds, const QString &context)
{
    const auto refused = [&context](const QSqlQuery &query) {
        return errorOf(query, context.isEmpty()
                                  ? QStringLiteral("The database refused a statement.")
                                  : context);
    };
    auto found = m_statements.find(text);
    if (found == m_statements.end()) {
        // When full, every cached statement is dropped at once rather than one evicted, which also
        // invalidates any reference an earlier exec returned.
        if (m_statements.size() >= m_capacity) {
            m_statements.clear();
        }
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(text)) {
            throw refused(query);
        }
        found = m_statements.emplace(text, std::move(query)).first;
    }
    QSqlQuery &query = found->second;
    // finish releases the previous run's result set before the new values are bound by position.
    query.finish();
    for (std::size_t i = 0; i < binds.size(); ++i) {
        query.bindValue(int(i), binds[i]);
    }
    if (!query.exec()) {
        const DbError error = refused(query);
        // A statement that failed to run is not kept, so the next call with the same text prepares
        // it again.
        m_statements.erase(found);
        throw error;
    }
    return query;
}

} // namespace keldar::db::sql
