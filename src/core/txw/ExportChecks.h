#pragma once

#include "core/shell/Prompter.h"
#include "core/txw/RunInput.h"

#include <QString>
#include <vector>

/// The checks made before a run's input file is written, as values: the caller shows them.
namespace keldar::txw {

/// One message box of the checks.
struct CheckMessage
{
    MessageKind kind = MessageKind::Error;
    QString text;
    Button button = Button::Ok;
};

/// The messages of the checks in the order they are shown. When `refused` is true the last
/// message is the refusal and no file may be written.
struct CheckOutcome
{
    std::vector<CheckMessage> messages;
    bool refused = false;
};

/// Checks a run before its input file is written: an application scheme and a simulation period
/// are set, the drift stretch fits the water body, every sediment segment is at least 0.00001 m
/// thick and the eroded depth fits the sediment (all on the location's own sediment). The first
/// failing check refuses the run. Records the run refers to but the database lacks, application
/// dates that are no date, and water-body segment lengths and water depths that are not
/// positive are refused after those checks, and then stored values outside their ranges
/// (`RunInput::outOfRange`). A sediment thinner than the output top layer only gives a warning.
CheckOutcome CheckBeforeExport(const RunInput &input);

/// Whether the substance sorbs strongly, and whether the run's sediment is replaced by the
/// `FOCUS_highKoc` sediment for the rest of the file (locked runs only).
struct HighKocDecision
{
    bool stronglySorbing = false;
    bool switchSediment = false;
};

/// Strongly sorbing: detailed sorption with `KocSed` >= 10000, or else `Kom` >= 5800.
HighKocDecision CheckHighKoc(const RunInput &input);

/// The warning shown for a strongly sorbing substance.
QString highKocWarningText();

} // namespace keldar::txw
