#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace keldar::db {

class DataSet;

/// One unit of work on the database. The outermost unit of a connection is a write transaction
/// begun IMMEDIATE (it waits for the connection's busy timeout when another program writes);
/// units inside it are savepoints, so that units nest. `commit()` keeps the
/// changes; leaving the scope without it (an error, a refusal) rolls everything back and
/// refreshes the data sets registered with `refreshOnRollback`, so their cached rows match the
/// database again. Throws DbError when the savepoint cannot be opened or released.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    /// Rolls back now; the destructor then does nothing.
    void rollback();
    /// Re-reads `ds` (dropping its pending edit) if the transaction is rolled back.
    void refreshOnRollback(DataSet &ds) { m_refresh.push_back(&ds); }
    bool isActive() const { return m_active; }

private:
    QSqlDatabase m_db;
    QString m_name;
    bool m_active = false;
    bool m_outer = false;
    std::vector<DataSet *> m_refresh;
};

} // namespace keldar::db
