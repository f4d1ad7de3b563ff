/*
 * Checks candidate RunIDs against those already in Runs and hands out free numbered ones. Each id
 * is compared by its file key: padded when usable as a run file name, then lower-cased. reserve()
 * adds the ids made during the same use, so later checks and numbers skip them too.
 */
#include "core/records/RunIdRules.h"

#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/records/RecordStore.h"
#include "fileio/RunFileName.h"

#include <QSqlQuery>
#include <algorithm>

namespace keldar::records {

namespace {
// The longest RunID check() accepts.
constexpr int runIdWidth = 15;
}

RunIdRules::RunIdRules(db::TdmKeldar &dm)
{
    QSqlQuery query = db::sql::run(dm.database(), QStringLiteral("SELECT RunID FROM Runs"));
    while (query.next()) {
        m_taken.insert(fileKey(query.value(0).toString()));
    }
}

// An id that cannot be a file name keeps its own text, only lower-cased.
QString RunIdRules::fileKey(const QString &runId)
{
    const std::string text = runId.toStdString();
    const QString name = fileio::isUsableRunId(text)
                             ? QString::fromStdString(fileio::paddedRunId(text))
                             : runId;
    return name.toLower();
}

void RunIdRules::check(const QString &runId) const
{
    const QString field = QStringLiteral("RunID");
    // A RunID of spaces only counts as empty.
    if (runId.trimmed().isEmpty()) {
        throw RecordRefused(field, QStringLiteral("RunID cannot be zero length"));
    }
    if (runId.size() > runIdWidth) {
        throw RecordRefused(field, QStringLiteral("RunID '%1' is longer than %2 characters")
                                       .arg(runId)
                                       .arg(runIdWidth));
    }
    if (!fileio::isUsableRunId(runId.toStdString())) {
        throw RecordRefused(
            field,
            QStringLiteral("The run identifier '%1' cannot be used as a file name.").arg(runId));
    }
    // The comparison is by file key, so an id that differs from a taken one only in case or in
    // leading zeros is refused.
    if (m_taken.count(fileKey(runId)) > 0) {
        throw RecordRefused(field,
                            QStringLiteral("RunID '%1' is already in use, or names the files of "
                                           "a run that exists")
                                .arg(runId));
    }
}

void RunIdRules::reserve(const QString &runId)
{
    m_taken.insert(fileKey(runId));
}

QString RunIdRules::nextAfter(const QString &runId) const
{
    bool ok = false;
    // Examples: "12" gives "000000013"; the 12-character "000000000041" keeps width 12 and gives
    // "000000000042"; "abc" or "-5" counts from 0 and gives "000000001".
    qlonglong number = runId.toLongLong(&ok);
    if (!ok || number < 0) {
        number = 0;
    }
    const int width = std::max<int>(9, ok ? int(runId.size()) : 9);
    // Candidates whose file key is taken are skipped one by one until a free one turns up.
    for (;;) {
        ++number;
        const QString candidate = QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
        if (m_taken.count(fileKey(candidate)) == 0) {
            return candidate;
        }
    }
}

} // namespace keldar::records
