/*
 * Dispatches the qvr-cli commands drift, zone, save, list, batch and tables. runQvrCli parses the
 * arguments, looks up the first positional word in the command table, answers --help and
 * --version, refuses options the command does not take, and then calls the matching run function.
 * Most commands evaluate a Scenario and print it as text, kv lines or JSON, depending on --format,
 * and return an exit code. Errors raised through fail travel as CliError up to runQvrCli, which
 * prints them to the error stream, adding the usage text for usage errors.
 */
#include "driftcalc/cli/QvrCli.h"

#include "driftcalc/cli/CliSupport.h"
#include "driftcalc/cli/Json.h"
#include "driftcalc/model/Drift.h"
#include "driftcalc/model/Format.h"
#include "driftcalc/model/ResultFiles.h"
#include "driftcalc/model/Scenarios.h"
#include "driftcalc/model/Tables.h"
#include "driftcalc/model/Zone.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <thread>

namespace qvr::cli {

namespace {

constexpr const char *versionText = "qvr-cli 1.1 (ULMO Drift Calculator v1.1)";

// The kv and json formats are handled first and each returns; every other format value reaches the
// text branch. When there is no drift, kv prints nothing on out, json still prints the whole
// object, and text prints placeholder lines; all of them then report the errors and return
// exitNoDrift.
int printDrift(const Scenario &sc, const Options &o, std::ostream &out, std::ostream &err)
{
    const TSituation &s = sc.situation;
    if (o.format == "kv") {
        if (!sc.hasDrift) {
            reportNoDrift(sc, err);
            return exitNoDrift;
        }
        out << renderResultFile(situationForSave(sc.family, s));
        return exitOk;
    }
    if (o.format == "json") {
        JsonObject j;
        j.addString("family", familyKey(sc.family));
        j.addNumber("driftCase", s.DriftCase);
        j.addString("driftCaseText", driftCaseText(s.DriftCase));
        j.addString("crop", s.Crop.CropType);
        // A CTB result carries only the crop stage; cropMode, distances, technique, water body and
        // the crop-free zone are written only for the other families.
        if (sc.family == Family::Ctb) {
            j.addString("stage", s.Crop.CropStage);
        } else {
            j.addNumber("cropMode", s.CropMode);
            j.addString("distancesFrom", distancesFrom(sc));
            // An empty equivalent crop or technique is written as JSON null rather than as an
            // empty string.
            j.add("equivalentCrop", s.Crop.CropEquiv.empty() ? std::string("null")
                                                              : jsonString(s.Crop.CropEquiv));
            j.add("technique", s.Crop.ApplicationType.empty()
                                   ? std::string("null")
                                   : jsonString(s.Crop.ApplicationType));
            j.addString("waterBody", s.WaterBody.WaterBodyType);
        }
        j.add("surface", driftJson(sc, sc.hasDrift, s.SurfaceWaterDrift, sc.ranges.surfaceWater));
        j.add("bankToBank", driftJson(sc, sc.hasDrift, s.BankToBankDrift, sc.ranges.bankToBank));
        // Both geometries are computed only when there is drift, and they are written side by side
        // as distances and shownDistances.
        if (sc.family != Family::Ctb && sc.hasDrift) {
            const Geometry g = driftGeometry(s);
            const Geometry shown = shownGeometry(s);
            j.add("distances", JsonObject()
                                   .addNumber("A", g.A)
                                   .addNumber("B", g.B)
                                   .addNumber("C", g.C)
                                   .addNumber("D", g.D)
                                   .str());
            j.add("shownDistances", JsonObject()
                                        .addNumber("A", shown.A)
                                        .addNumber("B", shown.B)
                                        .addNumber("C", shown.C)
                                        .addNumber("D", shown.D)
                                        .str());
            j.addNumber("cropFreeZone", s.Crop.CropFreeZone);
        }
        j.add("messages", messagesJson(sc.messages));
        out << j.str() << "\n";
        if (!sc.hasDrift) {
            reportNoDrift(sc, err);
            return exitNoDrift;
        }
        return exitOk;
    }

    out << "drift case:           " << driftCaseText(s.DriftCase) << "\n";
    out << "crop type:            " << s.Crop.CropType << "\n";
    // Text output for CTB stops here, after the surface-water drift, and returns exitOk without
    // looking at hasDrift.
    if (sc.family == Family::Ctb) {
        out << "crop stage:           " << s.Crop.CropStage << "\n";
        out << "spray drift [% of applied dosage]: " << displayDrift(s.SurfaceWaterDrift) << "\n";
        if (o.raw)
            out << "surface water raw:    " << raw17(s.SurfaceWaterDrift) << "\n";
        return exitOk;
    }
    // The equivalent crop is printed only when it names a crop other than the crop type itself.
    if (!s.Crop.CropEquiv.empty() && s.Crop.CropEquiv != s.Crop.CropType)
        out << "equivalent crop:      " << s.Crop.CropEquiv << "\n";
    out << "application:          "
        << (s.Crop.ApplicationType.empty() ? std::string("(undef)") : s.Crop.ApplicationType)
        << "\n";
    out << "water body:           " << s.WaterBody.WaterBodyType << "\n";
    if (!sc.hasDrift) {
        out << "surface water (B-C): " << noDriftText << "\n";
        out << "bank-to-bank (A-D):  " << noDriftText << "\n";
        reportNoDrift(sc, err);
        return exitNoDrift;
    }
    out << "distance from " << distancesFrom(sc) << "\n";
    out << "surface water (B-C): " << displayDrift(s.SurfaceWaterDrift) << "  "
        << sc.ranges.surfaceWater << "\n";
    out << "bank-to-bank (A-D):  " << displayDrift(s.BankToBankDrift) << "  "
        << sc.ranges.bankToBank << "\n";
    if (o.raw) {
        out << "surface water raw:    " << raw17(s.SurfaceWaterDrift) << "\n";
        out << "bank-to-bank raw:     " << raw17(s.BankToBankDrift) << "\n";
    }
    return exitOk;
}

/// Continuous distance where the surface drift equals the limit, between the grid point below
/// and the grid point found.
std::optional<double> exactCrossing(const TSituation &s, double limit, double gridX)
{
    // Bisection on a bracket 0.01 m wide that ends at the grid point; it needs drift at or above
    // the limit at the low end and below it at the high end. With gridX 3.00 the bracket is [2.99,
    // 3.00], and if either condition fails there is no crossing to report.
    double low = gridX - 0.01;
    double high = gridX;
    if (!(surfaceDriftAt(s, low) >= limit && surfaceDriftAt(s, high) < limit))
        return std::nullopt;
    // Each step keeps the invariant drift(low) >= limit > drift(high); 60 halvings shrink the 0.01
    // m bracket to about 0.01/2^60 m.
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        if (surfaceDriftAt(s, mid) >= limit)
            low = mid;
        else
            high = mid;
    }
    return (low + high) / 2;
}

int runZone(const Options &o, std::ostream &out, std::ostream &err)
{
    // The words must be exactly the command and one family; the family is parsed with allowCtb
    // false.
    if (o.positional.size() != 2)
        fail(exitUsage, "zone needs the family nl or focus");
    const Family family = parseFamily(o.positional[1], false);
    if (!o.limit)
        fail(exitUsage, "--limit is required");
    const Scenario sc = evaluate(family, o);
    // The no-drift check runs before --limit is parsed, so an invalid limit on a scenario without
    // drift ends with exitNoDrift, not exitUnknownSelection.
    if (!sc.hasDrift) {
        reportNoDrift(sc, err);
        return exitNoDrift;
    }
    const std::optional<double> limit = parseLimit(*o.limit);
    if (!limit)
        fail(exitUnknownSelection, oneLine(invalidLimitText));
    const ZoneResult r = CalculateZone(sc.situation, *limit);
    // Every outcome that is neither Found nor NotNecessary is reported as too-far.
    const char *outcome = r.outcome == ZoneOutcome::Found          ? "found"
                          : r.outcome == ZoneOutcome::NotNecessary ? "not-necessary"
                                                                   : "too-far";
    const std::string shownText = trimBlanks(r.text);
    std::optional<double> exact;
    // The exact crossing is searched only with --exact and never for TooFar; it stays empty
    // whenever exactCrossing finds no bracket.
    if (o.exact && r.outcome != ZoneOutcome::TooFar)
        exact = exactCrossing(sc.situation, *limit, r.x);

    if (o.format == "json") {
        JsonObject j;
        // zone.value holds a number only for Found; for TooFar the same r.zone is written
        // separately as atLeast.
        j.add("zone", JsonObject()
                          .add("value", r.outcome == ZoneOutcome::Found ? jsonNumber(r.zone)
                                                                        : std::string("null"))
                          .addString("text", shownText)
                          .str());
        j.addString("outcome", outcome);
        if (r.outcome == ZoneOutcome::TooFar)
            j.addNumber("atLeast", r.zone);
        j.addNumber("limit", *limit);
        j.addString("crop", sc.situation.Crop.CropType);
        j.addString("technique", sc.situation.Crop.ApplicationType);
        j.addString("waterBody", sc.situation.WaterBody.WaterBodyType);
        j.addNumber("x", r.x);
        j.addNumber("drift", r.drift);
        // exactX is present only with --exact, and is null when no crossing was found or the
        // outcome is TooFar.
        if (o.exact)
            j.add("exactX", jsonNumber(exact));
        j.add("messages", messagesJson(r.messages));
        out << j.str() << "\n";
        return exitOk;
    }
    if (o.format == "kv") {
        out << "$required crop free zone = " << shownText << "\n";
        out << "$zone outcome = " << outcome << "\n";
        // The limit is echoed as the user typed it, trimmed, not as the parsed number.
        out << "$drift limit = " << trimBlanks(*o.limit) << "\n";
        for (const Message &m : r.messages)
            out << "#" << oneLine(m.text) << "\n";
        return exitOk;
    }
    out << "crop type:            " << sc.situation.Crop.CropType << "\n";
    out << "application:          " << sc.situation.Crop.ApplicationType << "\n";
    out << "water body:           " << sc.situation.WaterBody.WaterBodyType << "\n";
    out << "width averaged drift [% applied dosage]: " << trimBlanks(*o.limit) << "\n";
    // The text format prints r.text untrimmed, while the json and kv formats use the trimmed
    // shownText.
    out << "required crop free zone [m]: " << r.text << "\n";
    for (const Message &m : r.messages)
        out << oneLine(m.text) << "\n";
    // The grid point and the drift there are printed at full precision with either --raw or
    // --exact.
    if (o.raw || o.exact) {
        out << "grid x [m]:           " << raw17(r.x) << "\n";
        out << "drift at grid x:      " << raw17(r.drift) << "\n";
    }
    if (o.exact)
        out << "exact x [m]:          " << (exact ? raw17(*exact) : std::string("-")) << "\n";
    return exitOk;
}

int runSave(const Options &o, std::ostream &out, std::ostream &err)
{
    if (o.positional.size() != 2)
        fail(exitUsage, "save needs the family ctb, nl or focus");
    const Family family = parseFamily(o.positional[1], true);
    // Exactly one destination is allowed: giving both --dir and --output fails, and so does giving
    // neither.
    if (o.dir.has_value() == o.output.has_value())
        fail(exitUsage, "save needs either --dir DIR or --output FILE");
    if (o.output && o.overwrite)
        fail(exitUsage, "--overwrite goes with --dir");
    const Scenario sc = evaluate(family, o);
    if (!sc.hasDrift) {
        reportNoDrift(sc, err);
        return exitNoDrift;
    }
    if (o.output) {
        const std::string content = renderResultFile(situationForSave(family, sc.situation));
        // An output of "-" sends the result file to standard output and writes nothing to disk.
        if (*o.output == "-") {
            out << content;
            return exitOk;
        }
        if (!writeFileAtomically(*o.output, content))
            fail(exitIo, oneLine(writeErrorText) + " (" + *o.output + ")");
        return exitOk;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(*o.dir, ec))
        fail(exitIo, "folder does not exist: " + *o.dir);
    // The index lock is taken before the store opens the folder and stays in scope until the
    // function returns. A lock file that cannot be created and a lock held by another program are
    // reported apart.
    const RunIndexLock lock(*o.dir);
    if (!lock.creatable())
        fail(exitIo, "cannot create the lock file " + lock.path().string());
    if (!lock.held())
        fail(exitIo, "the run index is locked by another program; remove " +
                         lock.path().string() + " if no other program is saving");
    ResultStore store(*o.dir);
    // Start-up messages are always printed; when saving is impossible afterwards, they are the
    // only explanation given for the exitIo.
    const Messages startUp = store.startUp();
    for (const Message &m : startUp)
        err << "qvr-cli: " << oneLine(m.text) << "\n";
    if (!store.savingPossible())
        return exitIo;
    bool existed = false;
    // The callback records that it was consulted and answers with the --overwrite flag; without
    // that flag the store's answer is false, and the Cancelled case below reports an existing
    // file.
    const SaveResult result =
        store.save(family, sc.situation, [&](const std::string &) {
            existed = true;
            return o.overwrite;
        });
    switch (result.status) {
    case SaveStatus::Written:
        break;
    case SaveStatus::Cancelled:
        // The name is rebuilt from the family's counter plus one, so a counter of 7 names file
        // number 8.
        err << "qvr-cli: result file exists: " << resultFileName(family, store.counters()[counterSlot(family)] + 1)
            << " (use --overwrite)\n";
        return exitTargetExists;
    case SaveStatus::IndexExhausted:
        err << "qvr-cli: " << oneLine(indexExhaustedText) << "\n";
        return exitIndexExhausted;
    case SaveStatus::SavingImpossible:
    case SaveStatus::FolderError:
    case SaveStatus::WriteError:
        for (const Message &m : result.messages)
            err << "qvr-cli: " << oneLine(m.text) << "\n";
        return exitIo;
    }
    const std::string path = (std::filesystem::path(*o.dir) / result.fileName).string();
    if (o.format == "json") {
        out << JsonObject()
                   .addString("file", result.fileName)
                   .addString("path", path)
                   .add("overwritten", existed ? "true" : "false")
                   .add("indexWritten", result.indexWritten ? "true" : "false")
                   .str()
            << "\n";
    } else {
        out << path << "\n";
    }
    // The result file was written but its index was not: the path is still printed, yet the
    // command ends with exitIo.
    if (!result.indexWritten) {
        err << "qvr-cli: " << indexNotCreatedText << "\n";
        return exitIo;
    }
    return exitOk;
}

// Indices are 0-based and match what select accepts, so any listed index can be passed back as a
// selection.
void printNames(const std::vector<std::string> &names, const Options &o, std::ostream &out)
{
    if (o.format == "json") {
        std::vector<std::string> items;
        for (std::size_t i = 0; i < names.size(); ++i)
            items.push_back(JsonObject()
                                .addNumber("index", static_cast<double>(i))
                                .addString("name", names[i])
                                .str());
        out << jsonArray(items) << "\n";
        return;
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        out << i << "\t" << names[i] << "\n";
}

int runList(const Options &o, std::ostream &out)
{
    if (o.positional.size() != 2)
        fail(exitUsage, "list needs ctb, nl-crops, focus-crops, water or techniques");
    const std::string &what = o.positional[1];
    if (what == "ctb") {
        printNames(ctbNames(), o, out);
    } else if (what == "nl-crops") {
        printNames(nlCropNames(), o, out);
    } else if (what == "focus-crops") {
        printNames(focusCropNames(), o, out);
    } else if (what == "water") {
        // With --family the water bodies prepared for that family are listed; without it the full
        // reference list is used, with no family note.
        if (o.family) {
            printNames(waterNames(PrepareWaterBodies(parseFamily(*o.family, false))), o, out);
        } else {
            std::vector<std::string> all;
            for (const ReferenceWaterBody &w : referenceWaterBodies)
                all.emplace_back(w.type);
            printNames(all, o, out);
        }
    } else if (what == "techniques") {
        // Techniques depend on both family and crop; the crop token is resolved against that
        // family's crop names, and the resulting index picks the list.
        if (!o.family)
            fail(exitUsage, "list techniques needs --family nl|focus");
        requireCrop(o);
        const Family family = parseFamily(*o.family, false);
        if (family == Family::Nl) {
            const int type = select(nlCropNames(), *o.crop, "crop");
            printNames(nlTechniqueList(PrepareNLScenarios(), type), o, out);
        } else {
            const int crop = select(focusCropNames(), *o.crop, "crop");
            printNames(focusTechniqueList(crop, true), o, out);
        }
    } else {
        fail(exitUsage, "unknown list \"" + what + "\"");
    }
    return exitOk;
}

// Prints the header, then each row, as tab-separated cells, one line each.
void printGrid(const TableGrid &grid, std::ostream &out)
{
    auto row = [&](const std::vector<std::string> &cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            out << (i > 0 ? "\t" : "") << cells[i];
        out << "\n";
    };
    row(grid.header);
    for (const auto &r : grid.rows)
        row(r);
}

int runTables(const Options &o, std::ostream &out)
{
    if (o.positional.size() != 2)
        fail(exitUsage, "tables needs nl or focus");
    const Family family = parseFamily(o.positional[1], false);
    // The crop grid and the water grid are separated by one blank line, and both follow the family
    // given.
    printGrid(family == Family::Nl ? nlCropGrid(PrepareNLScenarios()) : focusCropGrid(), out);
    out << "\n";
    printGrid(waterGrid(PrepareWaterBodies(family), family), out);
    return exitOk;
}


/// A command with the options it takes besides --format, --help and --version.
struct CommandSpec
{
    const char *name;
    std::vector<std::string> options;
};

// The table is built once on first use; batch and tables accept no options beyond the ones shared
// by every command.
const std::vector<CommandSpec> &commandSpecs()
{
    static const std::vector<CommandSpec> specs = {
        {"list", {"family", "crop"}},
        {"tables", {}},
        {"drift", {"crop", "technique", "water", "stage", "extended", "raw"}},
        {"zone", {"crop", "technique", "water", "stage", "extended", "raw", "limit", "exact"}},
        {"save", {"crop", "technique", "water", "stage", "extended", "dir", "overwrite", "output"}},
        {"batch", {}},
    };
    return specs;
}

/// Refuses an option that the command does not use, rather than ignoring it.
void checkOptionsOf(const CommandSpec &spec, const Options &o)
{
    // Options are checked in the order given, so the first one that does not apply is the one
    // reported.
    for (const std::string &name : o.given) {
        if (name == "format" || name == "help" || name == "version")
            continue;
        if (std::find(spec.options.begin(), spec.options.end(), name) == spec.options.end())
            fail(exitUsage, "option --" + name + " does not apply to " + spec.name);
    }
}

/// The usage lines of one command, and the exit codes.
void printCommandHelp(const CommandSpec &spec, std::ostream &out)
{
    out << "Usage:\n";
    const std::string text = usageText;
    const std::string key = std::string("  qvr-cli ") + spec.name + " ";
    // Prints every usage line that starts with the command's key, up to and including its newline.
    // The trailing blank in the key keeps one command name from matching a longer name that starts
    // with it.
    for (std::size_t at = 0; (at = text.find(key, at)) != std::string::npos; ++at)
        out << text.substr(at, text.find('\n', at) + 1 - at);
    out << "Options of every command: --format text|kv|json, --help, --version\n"
           "'qvr-cli --help' lists the crops, techniques and water bodies.\n\n"
        << exitCodeText;
}

void printHelp(std::ostream &out)
{
    out << usageText << "\n" << exitCodeText << "\nCTB crops:\n";
    for (const auto &n : ctbNames())
        out << "  " << n << "\n";
    out << "NL crop types:\n";
    for (const auto &n : nlCropNames())
        out << "  " << n << "\n";
    out << "FOCUS-like crops:\n";
    for (const auto &n : focusCropNames())
        out << "  " << n << "\n";
    out << "Water bodies:\n";
    for (const ReferenceWaterBody &w : referenceWaterBodies)
        out << "  " << w.type << (w.nl ? "  (nl)" : "  (focus)") << "\n";
}

} // namespace

// Batch input for this overload comes from standard input.
int runQvrCli(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    return runQvrCli(args, std::cin, out, err);
}

int runQvrCli(const std::vector<std::string> &args, std::istream &in, std::ostream &out,
              std::ostream &err)
{
    try {
        const Options o = parseOptions(args);
        const CommandSpec *spec = nullptr;
        // The command is resolved before --help, so "qvr-cli zone --help" shows only zone's usage
        // lines; an unknown word fails even when --help is present.
        if (!o.positional.empty()) {
            for (const CommandSpec &candidate : commandSpecs()) {
                if (o.positional[0] == candidate.name)
                    spec = &candidate;
            }
            if (!spec)
                fail(exitUsage, "unknown command \"" + o.positional[0] + "\"");
        }
        // --help wins over --version, and both are answered before checkOptionsOf, so neither is
        // refused for sitting next to options the command does not take.
        if (o.help) {
            spec ? printCommandHelp(*spec, out) : printHelp(out);
            return exitOk;
        }
        if (o.version) {
            out << versionText << "\n";
            return exitOk;
        }
        if (!spec)
            fail(exitUsage, "no command given");
        checkOptionsOf(*spec, o);
        const std::string &command = o.positional[0];
        if (command == "drift") {
            if (o.positional.size() != 2)
                fail(exitUsage, "drift needs the family ctb, nl or focus");
            return printDrift(evaluate(parseFamily(o.positional[1], true), o), o, out, err);
        }
        if (command == "zone")
            return runZone(o, out, err);
        if (command == "save")
            return runSave(o, out, err);
        if (command == "list")
            return runList(o, out);
        if (command == "batch")
            return runBatch(o, in, out);
        if (command == "tables")
            return runTables(o, out);
        // Reached only if a name in commandSpecs has no branch above.
        fail(exitUsage, "unknown command \"" + command + "\"");
    } catch (const CliError &e) {
        err << "qvr-cli: " << e.message << "\n";
        // The full usage text follows only usage errors; other codes print just the message.
        if (e.code == exitUsage)
            err << usageText;
        return e.code;
    } catch (const std::exception &e) {
        // Any other standard exception, for example from file or table code, ends the run with
        // exitIo.
        err << "qvr-cli: " << e.what() << "\n";
        return exitIo;
    }
}

} // namespace qvr::cli
