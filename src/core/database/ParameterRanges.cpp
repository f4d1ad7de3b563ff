/*
 * Puts the ranges read by editors::TParameters onto the module's fields. The sink remembers, per
 * table and field, every bound the file has given so far. It fills an open side from that memory,
 * else from the field catalogue, and only then calls setRange. LoadParameterRanges drives the read
 * and reports the problems or the file error through the prompter.
 */
#include "core/database/ParameterRanges.h"

#include "core/database/FieldCatalogue.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Errors.h"
#include "core/shell/Prompter.h"

#include <limits>

namespace keldar::db {

void TdmKeldarRangeSink::setFieldRange(const QString &table, const QString &field,
                                       std::optional<double> minimum, std::optional<double> maximum)
{
    // The key is lower case, so the same field spelt with different case shares one entry, and
    // bounds from earlier rows of the file persist across calls.
    auto &known = m_set[(table + QLatin1Char('.') + field).toLower()];
    const FieldInfo *info = findField(table, field);
    if (minimum) {
        known.first = minimum;
    }
    if (maximum) {
        known.second = maximum;
    }
    // Picks a bound in a fixed order: the file's remembered value first, then the catalogue's
    // fixed range, then none.
    const auto side = [info](const std::optional<double> &fromFile,
                             bool lower) -> std::optional<double> {
        if (fromFile) {
            return fromFile;
        }
        if (info) {
            return lower ? info->minValue : info->maxValue;
        }
        return std::nullopt;
    };
    const std::optional<double> low = side(known.first, true);
    const std::optional<double> high = side(known.second, false);
    // With neither side known, setRange is not called and the field keeps whatever range it had.
    if (!low && !high) {
        return;
    }
    // An open side becomes the largest finite double. For example, a minimum of 0 with no maximum
    // anywhere yields the range 0 to DBL_MAX.
    m_dm.setRange(table, field, low.value_or(-std::numeric_limits<double>::max()),
                  high.value_or(std::numeric_limits<double>::max()));
}

QStringList LoadParameterRanges(TdmKeldar &dm, const QString &fileName)
{
    QStringList problems;
    try {
        const editors::TParameters parameters(fileName);
        TdmKeldarRangeSink sink(dm);
        problems = parameters.ReadRanges(sink);
        if (!problems.isEmpty()) {
            // By now the rows that could be read have already been set through the sink; only the
            // failures are shown, in one message.
            dm.prompter().ask(MessageKind::Error,
                              editors::TParameters::problemsMessage(fileName, problems),
                              {Button::Ok}, Button::Ok);
        }
    } catch (const keldar::IoError &e) {
        // The exception comes before `problems` is assigned, so the file error becomes the only
        // entry returned.
        dm.prompter().ask(MessageKind::Error, e.message(), {Button::Ok}, Button::Ok);
        problems << e.message();
    }
    return problems;
}

} // namespace keldar::db
