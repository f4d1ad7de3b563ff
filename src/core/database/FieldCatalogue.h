#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace keldar::db {

/// Kind of value a column holds.
enum class FieldType { Text, Memo, Integer, Double, Boolean, DateTime };

/// One column of the scenario database as the program sees it.
struct FieldInfo
{
    QString table; ///< as in the schema
    QString name;  ///< column name as in the schema
    FieldType type;
    int width = 0;         ///< max characters for Text (0 = no limit); over-long text is cut to it
    QString displayFormat; ///< number or date format used to show the value ("" when none)
    QString editFormat;    ///< format or input mask used while editing ("" when none)
    std::optional<double> minValue, maxValue; ///< fixed range of the column (ranges files add more)
    bool required = false;
    bool primaryKey = false;
};

/// Columns of `table` in physical order; empty when the table is unknown. Case-insensitive name.
const std::vector<FieldInfo> &fieldsOf(const QString &table);
/// One column, or nullptr. Case-insensitive names.
const FieldInfo *findField(const QString &table, const QString &column);
/// Every table of the schema, in schema order.
const QStringList &tableNames();

/// `value` as a number display format shows it: "0.000" three decimals, "#.00" two decimals
/// without a leading zero, "#0.00000" five decimals, "#.#E+" scientific notation ('0' a digit
/// always shown, '#' one shown when needed). An empty or unknown format gives an empty text.
QString formatDisplayNumber(double value, const QString &format);

} // namespace keldar::db
