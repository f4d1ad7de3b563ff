/*
 * Checks a run's collected input before its input file is written and reports the result as
 * message values. CheckBeforeExport tests the values in a fixed order and returns at the first
 * failure through refuse, which appends an error and marks the outcome refused. Only when every
 * check passes can the closing sediment-depth warning be added. CheckHighKoc decides from the
 * substance's sorption whether a locked run switches to the high-Koc sediment, and
 * CheckBeforeExport uses that decision to require that sediment record.
 */
#include "core/txw/ExportChecks.h"

#include "core/shell/Paths.h"
#include "core/txw/TxwFormat.h"

namespace keldar::txw {

namespace {

/// Tolerance for comparing summed layer thicknesses (m): far below the thinnest allowed segment,
/// far above the rounding error of a sum of doubles.
constexpr double thicknessTolerance = 1e-9;
// A segment thinner than this, in metres, refuses the run; the check subtracts 1e-12 so that a
// segment of exactly this size that rounds slightly low still passes.
constexpr double minimumSegmentThickness = 0.00001;

QString fromFile(const std::string &text)
{
    // Reads the formatters' bytes as Latin-1, one character per byte.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

bool isDateZero(const QDate &date)
{
    // An invalid date and this fixed date both count as an unset date.
    return !date.isValid() || date == QDate(1899, 12, 30);
}

CheckOutcome refuse(CheckOutcome outcome, const QString &text, Button button = Button::Ok)
{
    outcome.messages.push_back({MessageKind::Error, text, button});
    outcome.refused = true;
    return outcome;
}

} // namespace

CheckOutcome CheckBeforeExport(const RunInput &input)
{
    CheckOutcome outcome;
    const Run &run = input.run;
    if (!run.ApplicationSchemeID) {
        return refuse(outcome, QStringLiteral("Please select an application scheme"));
    }
    if (isDateZero(input.simulation.StartDate)) {
        return refuse(outcome,
                      QStringLiteral("Enter start date of simulation period on simulation tab"));
    }
    if (isDateZero(input.simulation.EndDate)) {
        return refuse(outcome,
                      QStringLiteral("Enter end date of simulation period on simulation tab"));
    }
    // With no water body the length is 0, so the drift check below, which runs before the
    // water-body check, refuses any positive end distance and quotes that 0.
    const double totalLength = input.waterBody ? input.waterBody->TotalLength : 0.0;
    if (!input.scheme) {
        return refuse(outcome, QStringLiteral("The application scheme %1 of run %2 was not found.")
                                   .arg(*run.ApplicationSchemeID)
                                   .arg(run.RunID));
    }
    const ApplicationScheme &scheme = *input.scheme;
    if (scheme.EndDistanceDrift > totalLength) {
        return refuse(outcome,
                      QStringLiteral("End distance drift of the Application scheme should be less "
                                     "then the total length of the water body: ") +
                          fromFile(formatGeneral(totalLength)),
                      Button::Cancel);
    }
    double sedimentThickness = 0.0;
    // A layer with zero segments still adds its thickness to the total but skips the segment-size
    // check, which also avoids dividing by zero.
    for (const SedimentLayer &layer : input.sediment.layers) {
        sedimentThickness += layer.Thickness;
        if (layer.NumberOfSegments == 0) {
            continue;
        }
        // Example: a layer 0.0001 m thick in 20 segments gives 0.000005 m per segment, below the
        // minimum, so the run is refused.
        const double segment = layer.Thickness / layer.NumberOfSegments;
        if (segment < minimumSegmentThickness - 1e-12) {
            return refuse(outcome,
                          QStringLiteral("Layer %1 with sediment-code: ").arg(layer.LayerID) +
                              layer.SedimentCode + QStringLiteral("\n\r") +
                              QStringLiteral("has a (thickness layer/nr of segments =") +
                              fromFile(printfFixed(segment, 8, 5)) +
                              QStringLiteral("),\n\rthis should be equeal or greater then : ") +
                              QStringLiteral(" 0.00001"),
                          Button::Cancel);
        }
    }
    // The eroded depth may equal the summed sediment thickness; the tolerance keeps rounding in
    // the sum from refusing an exact match.
    if (scheme.ThicknessSedEroAdded > sedimentThickness + thicknessTolerance) {
        return refuse(outcome,
                      QStringLiteral("Thickness should be smaller then sediment thickness: ") +
                          fromFile(formatF(sedimentThickness, 5)),
                      Button::Cancel);
    }

    // Records and values the file cannot do without.
    if (!shell::isUsableRunId(run.RunID)) {
        return refuse(outcome,
                      QStringLiteral("The run identifier \"%1\" cannot be used as a file name.")
                          .arg(run.RunID));
    }
    if (!input.location) {
        return refuse(outcome, QStringLiteral("The location %1 of run %2 was not found.")
                                   .arg(run.LocationCode, run.RunID));
    }
    if (!input.waterBody) {
        return refuse(outcome, QStringLiteral("The water body %1 of run %2 was not found.")
                                   .arg(run.WaterbodyCode, run.RunID));
    }
    if (!(input.waterBody->SegmentLength > 0.0)) {
        return refuse(outcome,
                      QStringLiteral("The segment length of water body %1 must be greater than 0.")
                          .arg(input.waterBody->WaterBodyCode));
    }
    // The model keeps the water at this depth (wdh): without one its concentrations mean nothing.
    if (!(input.waterBody->ConstWaterHeight > 0.0)) {
        return refuse(outcome,
                      QStringLiteral("Water body %1 has no water depth: its field ConstWaterHeight "
                                     "(\"Water depth (m) :\" in the water-body editor) must be "
                                     "greater than 0.")
                          .arg(input.waterBody->WaterBodyCode));
    }
    // When isPond() is true the pond hydrology record is required, otherwise the watercourse one.
    if (input.isPond() ? !input.hydrologyPond : !input.hydrologyWatercourse) {
        return refuse(outcome,
                      QStringLiteral("No hydrology was found for location %1 with water body %2.")
                          .arg(input.location->LocationCode, run.WaterbodyCode));
    }
    for (const KeldarApplication &event : scheme.applications) {
        // Only Invalid and NotNumeric dates refuse; an empty date passes and is later written as a
        // zero date by the loadings section.
        const auto status = parseApplicationDate(event.DateOfApplication).status;
        if (status == ApplicationDate::Status::Invalid ||
            status == ApplicationDate::Status::NotNumeric) {
            return refuse(outcome,
                          QStringLiteral("Not a valid application date ") + event.DateOfApplication,
                          Button::Cancel);
        }
    }
    if (!input.substance) {
        return refuse(outcome,
                      QStringLiteral("The substance of run %1 was not found.").arg(run.RunID));
    }
    // The substance is known to exist at this point, so CheckHighKoc can decide; only a locked,
    // strongly sorbing run needs the high-Koc sediment record.
    if (CheckHighKoc(input).switchSediment && !input.highKocSediment) {
        return refuse(outcome,
                      QStringLiteral("The sediment %1 was not found.").arg(highKocSedimentCode));
    }
    if (!input.outOfRange.isEmpty()) {
        return refuse(outcome,
                      QStringLiteral("Run %1 has values outside their ranges:\n").arg(run.RunID) +
                          input.outOfRange.join(QLatin1Char('\n')));
    }

    // Reached only when no check refused; the warning leaves refused false, so the file may still
    // be written.
    if (sedimentThickness < input.simulation.ThicknessSedimentOutput - thicknessTolerance) {
        outcome.messages.push_back(
            {MessageKind::Warning,
             QStringLiteral("Total thicness of all sediment segments\n\ris smaller than thickness "
                            "top layer\n\r(for Exposure in sediment)\n\r\n\rPlease decrease "
                            "thickness top layer"),
             Button::Ok});
    }
    return outcome;
}

HighKocDecision CheckHighKoc(const RunInput &input)
{
    HighKocDecision decision;
    if (!input.substance) {
        // Without a substance both flags stay false.
        return decision;
    }
    const Substance &s = *input.substance;
    // Detailed sorption is judged by KocSed, otherwise by Kom. Example: Kom 6000 without detailed
    // sorption counts as strongly sorbing.
    decision.stronglySorbing = s.DetailedSorption ? s.KocSed >= 10000.0 : s.Kom >= 5800.0;
    decision.switchSediment = decision.stronglySorbing && input.run.Locked;
    return decision;
}

QString highKocWarningText()
{
    return QStringLiteral("Koc >= 10.000 L/kg: for FOCUS runs sediment FOCUS_highKoc is used. "
                          "\n\rFor not-FOCUS runs consider using thin sediment segments");
}

} // namespace keldar::txw
