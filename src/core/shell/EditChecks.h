#pragma once

#include <QString>

namespace keldar::shell {

/// The outcome of reading a number typed in an edit box.
struct EditValue
{
    bool ok = false;
    double value = 0.0;
    QString text;    ///< what the edit box shows afterwards (the default when it was empty)
    QString message; ///< the error to show when not ok ("Illegal value")
};

/// Reads a decimal number from an edit box's text ('.' separator whatever the locale). An empty
/// text takes `defaultValue`, written as a number into the box. A text that is not a number
/// (also "1,5", "nan", "inf") gives "Illegal value".
EditValue readFloatEdit(const QString &text, double defaultValue);

/// As readFloatEdit for whole numbers; the message is "Illegal integer value".
EditValue readIntegerEdit(const QString &text, long long defaultValue);

} // namespace keldar::shell
