#include "core/calc/CalculationLock.h"

#include "core/database/DataSet.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace keldar::calc {

QString CalculationLock::lockFilePath(const QString &databasePath, qint64 mapId)
{
    const QFileInfo database(databasePath);
    return database.absolutePath() + QLatin1Char('/') + database.fileName() +
           QStringLiteral(".calc-%1.lck").arg(mapId);
}

CalculationLock::CalculationLock(db::TdmKeldar &dm)
{
    db::DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    const qint64 mapId = maps.value(QStringLiteral("MapID")).toLongLong();
    const QString name = maps.text(QStringLiteral("Name"));
    const QString path = lockFilePath(dm.state().databasePath, mapId);
    m_lock = std::make_unique<QLockFile>(path);
    // A calculation may take hours: only a lock whose owner has gone is stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        return;
    }
    if (m_lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, application;
        m_lock->getLockInfo(&pid, &host, &application);
        throw Error(QStringLiteral("The project '%1' is being calculated by another program "
                                   "(process %2 on %3). Wait until it has finished.")
                        .arg(name)
                        .arg(pid)
                        .arg(host));
    }
    throw Error(QStringLiteral("The project '%1' cannot be calculated: the lock file '%2' cannot "
                               "be created.")
                    .arg(name, QDir::toNativeSeparators(path)));
}

CalculationLock::~CalculationLock() = default;

} // namespace keldar::calc
