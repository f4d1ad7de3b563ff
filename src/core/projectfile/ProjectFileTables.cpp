/*
 * Holds what the export and the import share: the names of the file's own tables, the scenario
 * tables a project file carries, a table's column list from the field catalogue, and a SQLite
 * connection to the file under a name of its own. Statements built from columnList keep file rows
 * in catalogue order; a FileConnection opens when constructed and is checked with isOpen before
 * use.
 */
#include "core/projectfile/ProjectFileTables.h"

#include "core/database/FieldCatalogue.h"
#include "core/database/SqlUtil.h"
#include "core/projectfile/ProjectFile.h"

#include <QAtomicInt>
#include <QSqlError>

namespace keldar::projectfile {

QString fileExtension()
{
    return QStringLiteral(".keldar");
}

namespace detail {

const QString metaTable = QStringLiteral("KeldarProjectFile");
const QString filesTable = QStringLiteral("KeldarProjectFiles");

const QStringList &carriedTables()
{
    // Built once on first use; readProjectFile loads the tables in this order and refuses a file
    // that lacks any of them.
    static const QStringList tables = {
        QStringLiteral("KeldarMap"),           QStringLiteral("MapxProject"),
        QStringLiteral("Projects"),            QStringLiteral("Runs"),
        QStringLiteral("SimulationParameters"), QStringLiteral("SegmentOutput"),
        QStringLiteral("HydrologyOutput"),     QStringLiteral("InitialConcWL"),
        QStringLiteral("InitialConcSediment"), QStringLiteral("Locations"),
        QStringLiteral("LocationxWaterBody"),  QStringLiteral("WaterBodies"),
        QStringLiteral("HydrologyWatercourse"), QStringLiteral("HydrologyPond"),
        QStringLiteral("Sediment"),            QStringLiteral("SedimentxBuildingBlock"),
        QStringLiteral("BuildingBlocks"),      QStringLiteral("MeteoStations"),
        QStringLiteral("MeteoData"),           QStringLiteral("Substances"),
        QStringLiteral("Substance_Macro"),     QStringLiteral("ApplicationSchemes"),
        QStringLiteral("KeldarApplications")};
    return tables;
}

QString columnList(const QString &table)
{
    QStringList names;
    for (const db::FieldInfo &field : db::fieldsOf(table)) {
        names << db::sql::quoteName(field.name);
    }
    return names.join(QLatin1Char(','));
}

FileConnection::FileConnection(const QString &path, bool readOnly)
{
    // Qt registers connections globally by name, so each instance takes a distinct name from a
    // shared atomic counter and two connections open at once never share one.
    static QAtomicInt counter;
    m_name = QStringLiteral("keldar-project-file-%1").arg(counter.fetchAndAddRelaxed(1));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path);
    if (readOnly) {
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    }
    if (!m_db.open()) {
        m_error = m_db.lastError().text();
    }
}

// The handle is released before removeDatabase, which otherwise warns that the connection is still
// in use.
FileConnection::~FileConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

} // namespace detail
} // namespace keldar::projectfile
