#pragma once

#include "core/shell/Errors.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <map>
#include <vector>

/// Small helpers shared by the database code: every statement runs with bound values only.
namespace keldar::db::sql {

/// `name` in double quotes for use as an identifier. Only for names checked against the schema.
QString quoteName(const QString &name);

/// Whether the database has a table of that name (case-insensitive).
bool tableExists(const QSqlDatabase &db, const QString &table);

/// A DbError carrying `context` and the driver's message of the failed query.
DbError errorOf(const QSqlQuery &query, const QString &context);

/// Prepares `text`, binds `binds` to its '?' placeholders in order and runs it; throws DbError.
QSqlQuery run(const QSqlDatabase &db, const QString &text, const std::vector<QVariant> &binds = {});

/// Prepared statements kept for reuse, keyed by their text: for the small look-ups that run once
/// per row of a large project, preparing a statement costs more than running it. The statement
/// `exec` hands out is valid, with its rows, until the next `exec` on the same cache (which may
/// drop it to make room) or `clear`: read what you need, then run the next one. Keeps at most
/// `capacity` texts.
class StatementCache
{
public:
    explicit StatementCache(std::size_t capacity = 32) : m_capacity(capacity) {}
    /// Prepares `text` on `db` when it is not cached yet, binds `binds` to its '?' placeholders
    /// in order and runs it; throws DbError with `context` and the driver's message.
    QSqlQuery &exec(const QSqlDatabase &db, const QString &text,
                    const std::vector<QVariant> &binds = {}, const QString &context = {});
    /// Drops every statement (before the connection closes).
    void clear() { m_statements.clear(); }

private:
    std::size_t m_capacity;
    std::map<QString, QSqlQuery> m_statements;
};

} // namespace keldar::db::sql
