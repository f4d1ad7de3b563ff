#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace keldar::editors {

// The rules of the application-scheme editor and of its spray-drift events that need no window.

/// An application date as typed, laid out as stored ("dd-mm-yyyy-hh"). Digits alone are read as
/// ddmmyyyy or ddmmyyyyhh; otherwise day, month, year and an optional hour may be separated by
/// "-", ".", "/", blanks or ":" and day, month and hour may have one digit. A missing hour is
/// "00". Any other text is given back as typed (the date check then refuses it).
QString normalizedApplicationDate(const QString &typed);

/// The items of the scheme editor's route list, by position.
enum RouteItem {
    routeDrainageTarve = 0,
    routeDrainageMacro = 1,
    routeRunoffTarve = 2,
    routeRunoffPrzm = 3,
    routeNone = 4,
};

/// The texts of the route list ("Drainage TARVE (not implemented yet)", ..., "(none)").
const std::vector<QString> &routeItems();

/// The route the scheme editor shows for the current run. An unlocked run with a lateral-entry
/// file ending in ".p2t" or ".m2t" (any case) shows "Runoff PRZM" or "Drainage MACRO". Otherwise
/// the location type (any case) and the lateral-entry model decide: DRAINAGE gives item 0 for
/// model 1, 1 for model 2, "(none)" else; RUNOFF 2, 3 or "(none)"; any other type keeps
/// `currentIndex`.
int routeComboIndex(bool runLocked, const QString &latEntryFile, const QString &locationType,
                    int opLatEntryModel, int currentIndex);

/// Whether the infiltration ratio and the eroded-layer thickness can be edited: only for the
/// runoff routes.
bool runoffFieldsEnabled(int routeIndex);

/// The filter the lateral-entry file dialog starts with, and the extension added to a name typed
/// without one (empty: none).
struct LatEntryFilter
{
    QString filter;
    QString defaultSuffix;
};
LatEntryFilter latEntryFilterFor(int routeIndex);
/// Every filter of the lateral-entry file dialog, in its order.
const std::vector<QString> &latEntryFilters();

/// The width of SimulationParameters.LatEntryFile; a longer path is refused, never cut.
inline constexpr int latEntryFileWidth = 255;

/// The text typed as a scheme code as a 32-bit integer (blanks around it allowed), or the
/// conversion message "'abc' is not a valid integer value".
struct SchemeCode
{
    std::optional<int> value;
    QString error;
};
SchemeCode parseSchemeCode(const QString &text);
/// The name the conversion error shows under ("ConversionError"), above its message.
QString conversionErrorKind();

// --- spray-drift events -----------------------------------------------------------------------

/// The columns of an event the events window shows, in table order; the closing check looks at
/// these.
const std::vector<QString> &eventCheckColumns();

/// Whether a stored event value counts as empty: null, or text that holds nothing but blanks and
/// the date mask's placeholders.
bool isEmptyEventValue(const QVariant &value);

/// One event for the closing check: its number and its values in `eventCheckColumns` order.
struct EventValues
{
    QVariant applicationNr;
    std::vector<QVariant> values;
};
/// The first empty field of the events in the given order: (index of the event, column name).
std::optional<std::pair<int, QString>> firstEmptyField(const std::vector<EventValues> &events);

/// "Spray drift event nr : <nr>\n\rhas an empty field   : <field>\n\r\n\rpress OK to change,
/// Cancel to exit spray drift events".
QString emptyFieldMessage(const QString &applicationNr, const QString &field);

/// Whether the date of an event is shown, and the text shown in its place when not: a locked run
/// whose lateral entries come from a file (model 2) reads its dates from that file.
struct EventDateDisplay
{
    bool showDate = true;
    QString noDateText;
};
EventDateDisplay eventDateDisplay(bool runLocked, int opLatEntryModel,
                                  const QString &locationType);

/// The hint of the drift deposition in a Focus project.
QString focusDepositionHint();

} // namespace keldar::editors
