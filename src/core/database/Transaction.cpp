#include "core/database/Transaction.h"

#include "core/database/DataSet.h"
#include "core/database/SqlUtil.h"

#include <QHash>
#include <atomic>
#include <mutex>

namespace keldar::db {

namespace {
std::atomic<int> s_counter{0};

// Open transactions per connection: the outermost one is a real write transaction, the ones
// inside it are savepoints.
std::mutex s_depthMutex;
QHash<QString, int> s_depth;

int enter(const QString &connection)
{
    const std::lock_guard lock(s_depthMutex);
    return s_depth[connection]++;
}

void leave(const QString &connection)
{
    const std::lock_guard lock(s_depthMutex);
    if (--s_depth[connection] <= 0) {
        s_depth.remove(connection);
    }
}
} // namespace

Transaction::Transaction(QSqlDatabase db)
    : m_db(std::move(db)), m_name(QStringLiteral("keldar_sp%1").arg(++s_counter))
{
    m_outer = enter(m_db.connectionName()) == 0;
    try {
        // The outermost unit takes the write lock at once (waiting up to the busy timeout for
        // another writer) instead of starting as a reader and failing when it first writes.
        sql::run(m_db, m_outer ? QStringLiteral("BEGIN IMMEDIATE")
                               : QStringLiteral("SAVEPOINT ") + m_name);
    } catch (...) {
        leave(m_db.connectionName());
        throw;
    }
    m_active = true;
}

Transaction::~Transaction()
{
    if (m_active) {
        try {
            rollback();
        } catch (...) {
            // A destructor must not throw; the connection reports the failure on its next use.
        }
    }
}

void Transaction::commit()
{
    if (!m_active) {
        return;
    }
    sql::run(m_db,
             m_outer ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    m_active = false;
    leave(m_db.connectionName());
}

void Transaction::rollback()
{
    if (!m_active) {
        return;
    }
    m_active = false;
    leave(m_db.connectionName());
    if (m_outer) {
        sql::run(m_db, QStringLiteral("ROLLBACK"));
    } else {
        sql::run(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
        sql::run(m_db, QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    }
    for (DataSet *ds : m_refresh) {
        if (ds->isOpen()) {
            if (ds->isEditing()) {
                ds->close();
                ds->open();
            } else {
                ds->refresh();
            }
        }
    }
}

} // namespace keldar::db
