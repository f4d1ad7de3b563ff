#pragma once

#include "core/records/RecordStore.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

namespace keldar::records {

/// A table of parameter values that cannot be used. `row` counts the table's lines from 1 for
/// the header (0 for the table as a whole); `column` is the header text of the cell ("" for the
/// row as a whole). A malformed table (broken quotes, a row with more or fewer cells than the
/// header) is a wrong input rather than a refusal.
class VariationError : public keldar::Error
{
public:
    VariationError(int row, QString column, const QString &message, bool malformed = false)
        : Error(message), m_row(row), m_column(std::move(column)), m_malformed(malformed)
    {
    }
    int row() const { return m_row; }
    const QString &column() const { return m_column; }
    bool isMalformed() const { return m_malformed; }
    /// "row 3, column substance.Kom: <message>"
    QString located() const;

private:
    int m_row;
    QString m_column;
    bool m_malformed;
};

/// A CSV table of parameter values: a header line of `RunID` (optional) and fields as
/// `KIND.FIELD` or `KIND.CHILD.N.FIELD`, then one line per run to make.
struct VariationTable
{
    QStringList header;
    std::vector<QStringList> rows;
    std::vector<int> lines; ///< the table line (1 = header) of each row
};

/// Reads the CSV text (comma-separated, cells in double quotes may hold commas, quotes doubled,
/// blank lines skipped). Throws a malformed VariationError.
VariationTable parseVariationTable(const QString &text);

/// One run made (or, in a trial, to be made) from a row.
struct VariedRun
{
    QString runId;
    std::vector<std::pair<QString, QString>> values; ///< header text, the value as given
};

/// Makes one new run per row of a table of parameter values, as copies of a base run of a
/// project. Every value passes the checks of the windows (field ranges, record rules); a value of
/// a record that other runs share (substance, scheme, water body, location, sediment, hydrology,
/// meteo station) is set on a copy of that record made for the row, whose code is derived from
/// the RunID, so that no existing run changes: the row's substance copy goes to the row's own
/// sub-project of the project; a water body, hydrology, sediment or meteo station copy comes
/// with a copy of the location that links it. The whole table is checked before anything is made
/// and is made in one transaction: a refusal makes nothing. The cost of a row does not depend on
/// the number of runs in the database (the records it copies are read once).
class RunVariation
{
public:
    /// `log`, when given, is the module's prompter: the messages of refusals by the rules are
    /// then taken into the VariationError (else they have been shown by the module's prompter).
    RunVariation(db::TdmKeldar &dm, const db::Clock &clock, MessageLog *log = nullptr);
    ~RunVariation();

    /// Checks the table and makes its runs (with `dryRun`, checks everything, makes them and
    /// rolls back). Throws VariationError naming the row and column of the first problem;
    /// RecordUsageError for an unknown project or base run; RecordRefused when the project is a
    /// Focus project. `progress` (optional) is told each row made.
    std::vector<VariedRun> make(const QString &projectName, const QString &baseRunId,
                                const VariationTable &table, bool dryRun,
                                const std::function<void(int done, int total)> &progress = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace keldar::records
