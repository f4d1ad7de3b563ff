/*
 * Builds the pesticide-loadings and substance-properties sections of a run's input file as text
 * lines. isRunoffRoute chooses between the runoff and the drainage keys from the lateral-entry
 * file's extension or from the location type. loadingsSectionLines writes the drift events first,
 * then that route's distances and options. substanceSectionLines picks the suspended-solid and
 * sediment sorption values from the detailed or the shared fields and converts units for the file.
 * A missing scheme or substance record is replaced by a default-constructed one, and
 * CheckBeforeExport refuses runs that lack them.
 */
#include "core/txw/TxwFormat.h"
#include "core/txw/TxwSections.h"

#include <algorithm>

namespace keldar::txw {

namespace {

/// The extension of a stored path, from its last "." after the last folder separator.
QString extensionOf(const QString &path)
{
    // lastIndexOf gives -1 for an absent separator, so a bare file name has -1 as its maximum.
    // Example: "C:\in\run.p2t" gives ".p2t", while "C:\a.b\run" gives no extension because its dot
    // lies before the last separator.
    const qsizetype separator =
        std::max({path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')),
                  path.lastIndexOf(QLatin1Char(':'))});
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > separator ? path.mid(dot) : QString();
}

/// One spray-drift event: date text, rate in g/ha and deposition in mg/m². The checks refuse
/// dates that do not read as a date and hour before any file is written.
std::string eventLine(const KeldarApplication &event)
{
    const ApplicationDate date = parseApplicationDate(event.DateOfApplication);
    // The rate is scaled by 1000 for the g/ha column; both numbers are written at a fixed width.
    const std::string numbers =
        printfFixed(event.Rate * 1000.0, 10, 1) + " " + printfFixed(event.DriftDeposition, 10, 3);
    // An empty date is written as the zero date at hour 0 in a 15-wide field; every other date
    // uses a 17-wide field.
    if (date.status == ApplicationDate::Status::Empty) {
        return rightAlign("'" + fileDateHour(QDate(), 0) + "'", 15) + " " + numbers;
    }
    // Any status other than Valid falls back to this fixed date at hour 0; the export checks
    // refuse Invalid and NotNumeric dates beforehand.
    const std::string when = date.status == ApplicationDate::Status::Valid
                                 ? fileDateHour(date.date, date.hour)
                                 : fileDateHour(QDate(1899, 12, 29), 0);
    return rightAlign("'" + when + "'", 17) + " " + numbers;
}

} // namespace

bool isRunoffRoute(const RunInput &input)
{
    const QString extension = extensionOf(input.simulation.LatEntryFile);
    // The file extension counts only for unlocked runs; a locked run goes by the location type
    // alone.
    const bool runoffFile =
        !input.run.Locked && extension.compare(QLatin1String(".p2t"), Qt::CaseInsensitive) == 0;
    const bool drainageFile =
        !input.run.Locked && extension.compare(QLatin1String(".m2t"), Qt::CaseInsensitive) == 0;
    const bool runoffLocation =
        input.location && input.location->LocationTypeCode.toUpper() == QLatin1String("RUNOFF");
    // Example: an unlocked run with a ".m2t" file takes the drainage route even at a RUNOFF
    // location, while a run with neither extension follows the location.
    return runoffFile || (!runoffFile && !drainageFile && runoffLocation);
}

std::vector<std::string> loadingsSectionLines(const RunInput &input,
                                              const std::vector<SedimentLayer> &layers)
{
    const ApplicationScheme scheme = input.scheme.value_or(ApplicationScheme{});
    const double totalLength = input.waterBody ? input.waterBody->TotalLength : 0.0;
    const bool runoff = isRunoffRoute(input);
    // When AffectingWholeWBLength is set, the scheme's own start and end distances are written;
    // otherwise the span runs from 0 to the water body's total length.
    const bool partial = scheme.AffectingWholeWBLength;

    std::vector<std::string> lines = sectionFrame(4, "Pesticide loadings");
    lines.emplace_back("*");
    int drift = 1;
    // Spray drift is switched off only for unlocked runs with granular or soil-incorporated
    // application.
    if (!input.run.Locked && (input.run.AppMethod == QLatin1String("granular appl.") ||
                              input.run.AppMethod == QLatin1String("soil incorp."))) {
        drift = 0;
    }
    lines.push_back("  op_ldsd = " + formatInteger(drift) + "                  ! unit: -");
    // Exactly one of the drainage and runoff loading options is on, following isRunoffRoute.
    if (runoff) {
        lines.emplace_back("  op_lddr = 0                  ! unit: -");
        lines.emplace_back("  op_ldro = 1                  ! unit: -");
    } else {
        lines.emplace_back("  op_lddr = 1                  ! unit: -");
        lines.emplace_back("  op_ldro = 0                  ! unit: -");
    }
    const long long events = static_cast<long long>(scheme.applications.size());
    // A non-zero NumberOfApps is written as the count; with 0, the number of event lines below is
    // used instead. Example: 3 events and NumberOfApps 0 give ntldsd = 3.
    const long long ntldsd = input.run.NumberOfApps != 0 ? input.run.NumberOfApps : events;
    lines.push_back("  ntldsd = " + formatInteger(ntldsd) + "                   ! unit: -");
    lines.emplace_back("  chatldsd          applot      mldsd");
    for (const KeldarApplication &event : scheme.applications) {
        lines.push_back(eventLine(event));
    }
    lines.emplace_back("* unit:   -         g/ha        mg/m^2");
    lines.emplace_back();
    lines.push_back(keyLine("stxldsd", false, 0, partial ? scheme.StartDistanceDrift : 0.0) +
                    "unit: m");
    lines.push_back(keyLine("enxldsd", false, 0, partial ? scheme.EndDistanceDrift : totalLength) +
                    "unit: m");
    const double entryStart = partial ? scheme.StartDistanceLatEntry : 0.0;
    const double entryEnd = partial ? scheme.EndDistanceLatEntry : totalLength;
    const std::string hourDay = fileText(scheme.opLoadingHourDay);
    // Only the runoff branch writes the infiltration ratio and the number of eroded sediment
    // segments, counted from the scheme's eroded thickness over the given layers. The drainage
    // lines carry no unit comments.
    if (runoff) {
        lines.emplace_back("  op1_ldro = 2                   ! unit: -");
        lines.push_back("  op_ldrohd = " + hourDay + "                  ! unit: -");
        lines.push_back(keyLine("stxldro", false, 0, entryStart) + "unit: m");
        lines.push_back(keyLine("enxldro", false, 0, entryEnd) + "unit: m");
        lines.push_back(keyLine("raindr", false, 2, scheme.RatioInfiltration) + "unit: -");
        lines.push_back("  nsewbldro = " +
                        formatInteger(countErosionSegments(scheme.ThicknessSedEroAdded, layers)) +
                        "                ! unit: -");
    } else {
        lines.emplace_back("  op1_lddr = 2");
        lines.push_back("  op_lddrhd = " + hourDay);
        lines.push_back(keyLine("stxlddr", false, 0, entryStart) + "unit: m");
        lines.push_back(keyLine("enxlddr", false, 0, entryEnd) + "unit: m");
    }
    // The upstream-boundary option is padded to 33 characters before its unit comment.
    lines.push_back(padTo("  op_ldupbound = " + formatInteger(scheme.opInputUpstreamBound), 33) +
                    "! unit: -");
    lines.push_back(keyLine("rasuupbound", false, 1, scheme.RatioUpstreamBound) + "unit: -");
    lines.emplace_back("*");
    return lines;
}

std::vector<std::string> substanceSectionLines(const RunInput &input)
{
    // A missing substance or macro record gives default values. Detailed sorption selects separate
    // suspended-solid and sediment values; otherwise Kom, ConLiqRef and ExpFre serve both.
    const Substance substance = input.substance.value_or(Substance{});
    const SubstanceMacro macro = input.substanceMacro.value_or(SubstanceMacro{});
    const bool detailed = substance.DetailedSorption;
    const double komSus = detailed ? substance.KomSus : substance.Kom;
    const double refSus = detailed ? substance.ConLiqRefSus : substance.ConLiqRef;
    const double expSus = detailed ? substance.ExpFreSus : substance.ExpFre;
    const double komSed = detailed ? substance.KomSed : substance.Kom;
    const double refSed = detailed ? substance.ConLiqRefSed : substance.ConLiqRef;
    const double expSed = detailed ? substance.ExpFreSed : substance.ExpFre;

    std::vector<std::string> lines = sectionFrame(5, "Substance properties");
    lines.emplace_back("*");
    lines.push_back("  suname = '" + quotedText(substance.Name) + "'");
    lines.push_back(keyLine("mamol", false, 1, substance.MolMass) + "unit: g/mol");
    lines.push_back(keyLine("psat", true, 3, macro.vap) + "unit: Pa");
    // Reference temperatures here and below have 273.15 added for the K unit.
    lines.push_back(keyLine("tepsat", false, 2, macro.VpTemp + 273.15) + "unit: K");
    lines.push_back(keyLine("mepsat", false, 1, substance.MolEntVap) + "unit: J/mol");
    lines.push_back(keyLine("cosol", true, 3, substance.SlbWatRef) + "unit: g/m^3");
    lines.push_back(keyLine("tesol", false, 2, substance.TemRefSlb + 273.15) + "unit: K");
    lines.push_back(keyLine("mesol", false, 1, substance.MolEntSlb) + "unit: J/mol");
    lines.emplace_back();
    // Sorption coefficients are divided by 1000 for the m^3/kg unit, and reference concentrations
    // likewise for kg/m^3.
    lines.push_back(keyLine("kdmpdit", false, 4, substance.KsorMph / 1000.0) + "unit: m^3/kg");
    lines.push_back(keyLine("kdomssdit", false, 4, komSus / 1000.0) + "unit: m^3/kg");
    lines.push_back(keyLine("coobkomss", true, 2, refSus / 1000.0) + "unit: kg/m^3");
    lines.push_back(keyLine("exfrss", false, 2, expSus) + "unit: -");
    lines.push_back(keyLine("kdomwb1", false, 4, komSed / 1000.0) + "unit: m^3/kg");
    lines.push_back(keyLine("coobkomwb", true, 2, refSed / 1000.0) + "unit: kg/m^3");
    lines.push_back(keyLine("exfrwb", false, 2, expSed) + "unit: -");
    lines.push_back(keyLine("dt50wl", false, 1, substance.DT50WatRef) + "unit: d");
    lines.push_back(keyLine("tedt50wl", false, 2, substance.TemRefTraWat + 273.15) + "unit: K");
    lines.push_back(keyLine("aetf", false, 1, substance.MolEntTra) + "unit: J/mol");
    lines.push_back(keyLine("dt50wb", false, 1, substance.DT50SedRef) + "unit: d");
    lines.push_back(keyLine("tedt50wb", false, 2, substance.TemRefTraSed + 273.15) + "unit: K");
    // The diffusion value is scaled by 1e6 for the mm^2/d unit.
    lines.push_back(keyLine("kdfw", false, 1, macro.diffusion * 1000000.0) + "unit: mm^2/d");
    lines.emplace_back("*");
    return lines;
}

} // namespace keldar::txw
