/*
 * Reads a number typed in an edit box into an EditValue. A blank text takes the given default, and
 * a text that does not parse gets an error message.
 */
#include "core/shell/EditChecks.h"

#include "core/shell/Numbers.h"

namespace keldar::shell {

EditValue readFloatEdit(const QString &text, double defaultValue)
{
    EditValue result;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        result.ok = true;
        result.value = defaultValue;
        result.text = toQString(formatShortest(defaultValue));
        return result;
    }
    // The box keeps the user's untrimmed text, whether or not it parses.
    result.text = text;
    if (const auto value = parseDouble(trimmed)) {
        result.ok = true;
        result.value = *value;
    } else {
        result.message = QStringLiteral("Illegal value");
    }
    return result;
}

EditValue readIntegerEdit(const QString &text, long long defaultValue)
{
    EditValue result;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        result.ok = true;
        result.value = static_cast<double>(defaultValue);
        // A whole-number default is written with QString::number, while a float default uses
        // formatShortest.
        result.text = QString::number(defaultValue);
        return result;
    }
    result.text = text;
    // toLatin1 turns characters outside Latin-1 into '?', so those fail to parse.
    const QByteArray bytes = trimmed.toLatin1();
    if (const auto value = parseInteger(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        result.ok = true;
        result.value = static_cast<double>(*value);
    } else {
        result.message = QStringLiteral("Illegal integer value");
    }
    return result;
}

} // namespace keldar::shell
