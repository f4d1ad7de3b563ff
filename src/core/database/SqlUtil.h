#pragma once

#include "core/shell/Errors.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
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

} // namespace keldar::db::sql
