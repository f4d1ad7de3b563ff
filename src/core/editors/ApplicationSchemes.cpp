/*
 * Holds the rules of the application-scheme editor and its spray-drift events that need no window:
 * which route item to show, which lateral-entry filter to offer, how a scheme code is parsed, how
 * events are checked for empty fields and how a typed date is laid out. The functions share no
 * state. The lists (routes, filters, event columns) are built once on first use and handed out by
 * reference. Other code indexes them by position, so their order is part of the contract:
 * routeItems follows RouteItem, and firstEmptyField expects each EventValues in eventCheckColumns
 * order.
 */
#include "core/editors/ApplicationSchemes.h"

#include "core/shell/Numbers.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace keldar::editors {

const std::vector<QString> &routeItems()
{
    // The order must match the RouteItem enum, because the combo index and the enum value are the
    // same number.
    static const std::vector<QString> items{
        QStringLiteral("Drainage TARVE (not implemented yet)"), QStringLiteral("Drainage MACRO"),
        QStringLiteral("Runoff TARVE (not implemented yet)"), QStringLiteral("Runoff PRZM"),
        QStringLiteral("(none)")};
    return items;
}

// The file extension decides only for an unlocked run and wins over the location type. For
// example, " run.P2T" trims and upper-cases to "RUN.P2T" and gives routeRunoffPrzm whatever the
// type is. A locked run goes straight to the location type.
int routeComboIndex(bool runLocked, const QString &latEntryFile, const QString &locationType,
                    int opLatEntryModel, int currentIndex)
{
    if (!runLocked) {
        const QString name = latEntryFile.trimmed().toUpper();
        if (name.endsWith(QLatin1String(".P2T"))) {
            return routeRunoffPrzm;
        }
        if (name.endsWith(QLatin1String(".M2T"))) {
            return routeDrainageMacro;
        }
    }
    const QString type = locationType.toUpper();
    if (type == QLatin1String("DRAINAGE")) {
        // Any lateral-entry model other than 1 or 2 selects "(none)" for a known location type.
        return opLatEntryModel == 1   ? routeDrainageTarve
               : opLatEntryModel == 2 ? routeDrainageMacro
                                      : routeNone;
    }
    if (type == QLatin1String("RUNOFF")) {
        return opLatEntryModel == 1   ? routeRunoffTarve
               : opLatEntryModel == 2 ? routeRunoffPrzm
                                      : routeNone;
    }
    // For a location type that is neither DRAINAGE nor RUNOFF, the list keeps its current
    // selection.
    return currentIndex;
}

bool runoffFieldsEnabled(int routeIndex)
{
    return routeIndex == routeRunoffTarve || routeIndex == routeRunoffPrzm;
}

const std::vector<QString> &latEntryFilters()
{
    static const std::vector<QString> filters{
        QStringLiteral("Macro (*.m2t)"), QStringLiteral("Przm (*.p2t)"),
        QStringLiteral("Tarve (*.*)"), QStringLiteral("All files (*.*)")};
    return filters;
}

// Only the MACRO and PRZM routes get a filter and suffix of their own. Every other index, "(none)"
// included, gets the third filter ("Tarve (*.*)") with no suffix. The indexes into latEntryFilters
// depend on that list's order.
LatEntryFilter latEntryFilterFor(int routeIndex)
{
    const auto &filters = latEntryFilters();
    if (routeIndex == routeDrainageMacro) {
        return {filters[0], QStringLiteral("m2t")};
    }
    if (routeIndex == routeRunoffPrzm) {
        return {filters[1], QStringLiteral("p2t")};
    }
    return {filters[2], QString()};
}

QString conversionErrorKind()
{
    return QStringLiteral("ConversionError");
}

// The number is parsed wider than int and then range-checked, so "3000000000" gets the conversion
// message instead of wrapping. The message quotes the text as given, blanks included.
SchemeCode parseSchemeCode(const QString &text)
{
    const auto number = shell::parseInteger(text.trimmed().toStdString());
    if (!number || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max()) {
        return {std::nullopt, QStringLiteral("'%1' is not a valid integer value").arg(text)};
    }
    return {int(*number), QString()};
}

const std::vector<QString> &eventCheckColumns()
{
    static const std::vector<QString> columns{
        QStringLiteral("ApplicationNr"), QStringLiteral("Rate"),
        QStringLiteral("DateOfApplication"), QStringLiteral("PercOfRate"),
        QStringLiteral("DriftDeposition")};
    return columns;
}

// A value of any type other than text, such as a number, is never empty, not even 0. Text is empty
// when every character is a blank, '_' or '-', so an empty string also counts as empty.
bool isEmptyEventValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid()) {
        return true;
    }
    if (value.typeId() != QMetaType::QString) {
        return false;
    }
    const QString text = value.toString();
    for (const QChar c : text) {
        if (!c.isSpace() && c != QLatin1Char('_') && c != QLatin1Char('-')) {
            return false;
        }
    }
    return true;
}

// Scans event by event and, within an event, column by column, so every column of an earlier event
// is checked before any column of a later one. The first number returned is the 0-based position
// in `events`, not the event's applicationNr.
std::optional<std::pair<int, QString>> firstEmptyField(const std::vector<EventValues> &events)
{
    const auto &columns = eventCheckColumns();
    for (std::size_t event = 0; event < events.size(); ++event) {
        const auto &values = events[event].values;
        for (std::size_t column = 0; column < columns.size(); ++column) {
            // A values vector shorter than the column list counts its missing columns as empty.
            // With three values, for example, "PercOfRate" is reported.
            if (column >= values.size() || isEmptyEventValue(values[column])) {
                return std::make_pair(int(event), columns[column]);
            }
        }
    }
    return std::nullopt;
}

QString emptyFieldMessage(const QString &applicationNr, const QString &field)
{
    return QStringLiteral("Spray drift event nr : ") + applicationNr + QStringLiteral("\n\r") +
           QStringLiteral("has an empty field   : ") + field + QStringLiteral("\n\r") +
           QStringLiteral("\n\r") +
           QStringLiteral("press OK to change, Cancel to exit spray drift events");
}

EventDateDisplay eventDateDisplay(bool runLocked, int opLatEntryModel, const QString &locationType)
{
    // Only a locked run with model 2 and a DRAINAGE or RUNOFF location hides the date. Every other
    // case returns the default, which shows the date with no replacement text.
    if (runLocked && opLatEntryModel == 2) {
        const QString type = locationType.toUpper();
        if (type == QLatin1String("DRAINAGE")) {
            return {false, QStringLiteral("read from m2t file")};
        }
        if (type == QLatin1String("RUNOFF")) {
            return {false, QStringLiteral("read from p2t file")};
        }
    }
    return {};
}

QString focusDepositionHint()
{
    return QStringLiteral("For FOCUS stream runs the spray drift deposition has been\n\r "
                          "multiplied with a factor 1.2 (FOCUS-SWS definition)");
}

QString normalizedApplicationDate(const QString &typed)
{
    const QString text = typed.trimmed();
    QStringList parts;
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
    if (digitsOnly.match(text).hasMatch()) {
        // Only 8 or 10 digits are taken as a date. Any other length is returned exactly as typed,
        // surrounding blanks included.
        if (text.size() != 8 && text.size() != 10) {
            return typed;
        }
        // Cut as 2+2+4 digits plus the rest; for 8 digits the rest is empty and is replaced by
        // "00" below.
        parts = {text.mid(0, 2), text.mid(2, 2), text.mid(4, 4), text.mid(8)};
    } else {
        static const QRegularExpression separators(QStringLiteral("[-./: ]+"));
        parts = text.split(separators);
        static const QRegularExpression number(QStringLiteral("^\\d{1,2}$"));
        static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
        // Needs three or four parts: a one- or two-digit day and month, a four-digit year and an
        // optional one- or two-digit hour. A separator at the start or end leaves an empty part,
        // which fails the match, so such text is returned as typed.
        if (parts.size() < 3 || parts.size() > 4 || !number.match(parts[0]).hasMatch() ||
            !number.match(parts[1]).hasMatch() || !year.match(parts[2]).hasMatch() ||
            (parts.size() == 4 && !number.match(parts[3]).hasMatch())) {
            return typed;
        }
    }
    // Also covers an empty fourth part from the 8-digit case: that part is dropped before "00" is
    // appended.
    if (parts.size() < 4 || parts[3].isEmpty()) {
        parts = parts.mid(0, 3) << QStringLiteral("00");
    }
    // Day, month and hour are padded on the left with '0' to two characters; the year is copied
    // unchanged. For example, parts "7", "3", four year digits and "9" give "07-03-<year>-09".
    return QStringLiteral("%1-%2-%3-%4")
        .arg(parts[0], 2, QLatin1Char('0'))
        .arg(parts[1], 2, QLatin1Char('0'))
        .arg(parts[2])
        .arg(parts[3], 2, QLatin1Char('0'));
}

} // namespace keldar::editors
