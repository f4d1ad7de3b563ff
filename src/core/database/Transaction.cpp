#include "core/database/Transaction.h"

#include "core/database/DataSet.h"
#include "core/database/SqlUtil.h"

#include <atomic>

namespace keldar::db {

namespace {
std::atomic<int> s_counter{0};
}

Transaction::Transaction(QSqlDatabase db)
    : m_db(std::move(db)), m_name(QStringLiteral("keldar_sp%1").arg(++s_counter))
{
    sql::run(m_db, QStringLiteral("SAVEPOINT ") + m_name);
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
    sql::run(m_db, QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    m_active = false;
}

void Transaction::rollback()
{
    if (!m_active) {
        return;
    }
    m_active = false;
    sql::run(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
    sql::run(m_db, QStringLiteral("RELEASE SAVEPOINT ") + m_name);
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
