#pragma once

// What the export and the import of project files share: the names of the file's own tables,
// the tables a project file carries, and a connection of its own to the file.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace keldar::projectfile::detail {

/// The file's own tables: names and values (format and program version, counts), and the stored
/// run files.
extern const QString metaTable;
extern const QString filesTable;

/// The tables of the scenario schema a project file fills, in the order they are written.
const QStringList &carriedTables();

/// The columns of `table` in physical order, quoted and joined by commas.
QString columnList(const QString &table);

/// A connection of its own to a database file, closed and removed when it goes.
class FileConnection
{
public:
    /// Opens `path`; read-only when `readOnly`. Check `isOpen()`.
    FileConnection(const QString &path, bool readOnly);
    ~FileConnection();
    FileConnection(const FileConnection &) = delete;
    FileConnection &operator=(const FileConnection &) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    QString errorText() const { return m_error; }
    QSqlDatabase &database() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
    QString m_error;
};

} // namespace keldar::projectfile::detail
