#pragma once

#include "core/editors/Parameters.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <utility>

namespace keldar::db {

class TdmKeldar;

/// Puts the ranges read from the model's parameter file on the fields of the database module,
/// so that every data set over that table refuses values outside them. A half range (only a
/// minimum or only a maximum) keeps the other bound the field already had: one set earlier from
/// the file, else the field's fixed range, else none (no limit on that side).
class TdmKeldarRangeSink : public editors::RangeSink
{
public:
    explicit TdmKeldarRangeSink(TdmKeldar &dm) : m_dm(dm) {}
    void setFieldRange(const QString &table, const QString &field, std::optional<double> minimum,
                       std::optional<double> maximum) override;

private:
    TdmKeldar &m_dm;
    std::map<QString, std::pair<std::optional<double>, std::optional<double>>>
        m_set; ///< "table.field", lower case
};

/// Reads `fileName` (the model's "Param.for") and sets its ranges on the module's fields. A
/// missing file shows "File '<path>' not found" and sets nothing; rows that cannot be read are
/// shown in one message, the others are set. Returns the problems (empty when all was read).
QStringList LoadParameterRanges(TdmKeldar &dm, const QString &fileName);

} // namespace keldar::db
