#include "driftcalc/cli/QvrCli.h"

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

constexpr const char *usageText =
    "Usage:\n"
    "  qvr-cli list   ctb|nl-crops|focus-crops\n"
    "  qvr-cli list   water [--family nl|focus]\n"
    "  qvr-cli list   techniques --family nl|focus --crop C\n"
    "  qvr-cli tables nl|focus\n"
    "  qvr-cli drift  ctb   --crop C [--stage in-leaf|leafless]\n"
    "  qvr-cli drift  nl    --crop C [--technique T] [--water W] [--stage in-leaf|leafless]\n"
    "  qvr-cli drift  focus --crop C [--technique T] [--water W] [--extended]\n"
    "  qvr-cli zone   nl|focus <selectors as for drift> --limit L [--exact]\n"
    "  qvr-cli save   ctb|nl|focus <selectors> (--dir DIR [--overwrite] | --output FILE|-)\n"
    "  qvr-cli batch  FILE|-    CSV lines: family,crop,technique,water,stage,limit\n"
    "Common options: --format text|kv|json, --raw, --help, --version\n"
    "\n"
    "Selectors take the exact name from the tables (blanks around it and case do not matter)\n"
    "or its 0-based index. Defaults: the first technique, the first water body of the family,\n"
    "stage in-leaf. In nl, --crop \"fruit trees\" with --stage picks the fruit-tree crop type\n"
    "of that stage. For FOCUS-like crops, --technique picks from the extended techniques; any\n"
    "technique but the first implies --extended.\n"
    "'save --dir' numbers the file in DIR by its run index QVRrunx.dat, as the windows do;\n"
    "'save --output' writes one result file (or '-' for standard output) and leaves the index.\n"
    "'batch' reads CSV lines (quote names holding commas; empty fields take the defaults; a\n"
    "limit asks for the crop-free zone) and prints one line per input line; a failing line\n"
    "prints its error and the batch goes on, ending with the first failing line's exit code.\n"
    "\n"
    "Exit codes: 0 ok, 1 usage error, 2 unknown crop, technique or water body or a limit that\n"
    "is not a number, 3 no drift available (FOCUS-like crop without equivalent crop type),\n"
    "4 I/O or run-index error, 5 run index exceeds 9999, 6 result file exists (no --overwrite).\n";

struct CliError
{
    int code;
    std::string message;
};

[[noreturn]] void fail(int code, std::string message) { throw CliError{code, std::move(message)}; }

struct Options
{
    std::vector<std::string> positional;
    std::optional<std::string> crop;
    std::optional<std::string> technique;
    std::optional<std::string> water;
    std::optional<std::string> stage;
    std::optional<std::string> family;
    std::optional<std::string> limit;
    std::optional<std::string> dir;
    std::optional<std::string> output;
    std::string format = "text";
    bool extended = false;
    bool overwrite = false;
    bool raw = false;
    bool exact = false;
    bool help = false;
    bool version = false;
};

Options parseOptions(const std::vector<std::string> &args)
{
    Options o;
    const std::array<std::pair<const char *, std::optional<std::string> Options::*>, 8> valued{{
        {"--crop", &Options::crop},
        {"--technique", &Options::technique},
        {"--water", &Options::water},
        {"--stage", &Options::stage},
        {"--family", &Options::family},
        {"--limit", &Options::limit},
        {"--dir", &Options::dir},
        {"--output", &Options::output},
    }};
    const std::array<std::pair<const char *, bool Options::*>, 6> flags{{
        {"--extended", &Options::extended},
        {"--overwrite", &Options::overwrite},
        {"--raw", &Options::raw},
        {"--exact", &Options::exact},
        {"--help", &Options::help},
        {"--version", &Options::version},
    }};
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "-") {
            o.positional.push_back(arg);
            continue;
        }
        std::optional<std::string> inlineValue;
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        bool known = false;
        for (const auto &[name, member] : flags) {
            if (arg == name) {
                if (inlineValue)
                    fail(exitUsage, "option " + arg + " takes no value");
                o.*member = true;
                known = true;
            }
        }
        for (const auto &[name, member] : valued) {
            if (arg == name) {
                if (!inlineValue) {
                    if (i + 1 >= args.size())
                        fail(exitUsage, "option " + arg + " needs a value");
                    inlineValue = args[++i];
                }
                o.*member = *inlineValue;
                known = true;
            }
        }
        if (arg == "--format") {
            if (!inlineValue) {
                if (i + 1 >= args.size())
                    fail(exitUsage, "option --format needs a value");
                inlineValue = args[++i];
            }
            o.format = *inlineValue;
            known = true;
        }
        if (!known)
            fail(exitUsage, "unknown option " + arg);
    }
    if (o.format != "text" && o.format != "kv" && o.format != "json")
        fail(exitUsage, "--format must be text, kv or json");
    return o;
}

std::string lowerTrimmed(std::string_view text)
{
    std::string out = trimBlanks(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return out;
}

/// Picks an entry by exact name (trimmed, case-insensitive) or 0-based index.
int select(const std::vector<std::string> &names, const std::string &token, const char *what)
{
    const std::string wanted = lowerTrimmed(token);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (lowerTrimmed(names[i]) == wanted)
            return static_cast<int>(i);
    }
    if (!wanted.empty() && std::all_of(wanted.begin(), wanted.end(),
                                       [](unsigned char ch) { return std::isdigit(ch) != 0; })) {
        if (wanted.size() <= 4) {
            const int index = std::stoi(wanted);
            if (index < static_cast<int>(names.size()))
                return index;
        }
    }
    std::string valid;
    for (std::size_t i = 0; i < names.size(); ++i)
        valid += "\n  " + std::to_string(i) + "  " + names[i];
    fail(exitUnknownSelection, std::string("unknown ") + what + " \"" + token + "\"; valid " +
                                   what + "s:" + valid);
}

Family parseFamily(const std::string &text, bool allowCtb)
{
    if (text == "nl")
        return Family::Nl;
    if (text == "focus")
        return Family::Focus;
    if (allowCtb && text == "ctb")
        return Family::Ctb;
    fail(exitUsage, "unknown family \"" + text + "\"; use " + (allowCtb ? "ctb, " : "") +
                        "nl or focus");
}

std::string familyKey(Family family)
{
    switch (family) {
    case Family::Ctb:
        return "ctb";
    case Family::Nl:
        return "nl";
    case Family::Focus:
        break;
    }
    return "focus";
}

std::vector<std::string> ctbNames()
{
    std::vector<std::string> names;
    for (const TCTBrec &r : ctbTable)
        names.emplace_back(r.CropName);
    return names;
}

std::vector<std::string> nlCropNames()
{
    std::vector<std::string> names;
    for (const NlCropType &t : nlCropTypes)
        names.emplace_back(t.name);
    return names;
}

std::vector<std::string> focusCropNames()
{
    std::vector<std::string> names;
    for (const TFocusCrop &c : focusCrops)
        names.emplace_back(c.CropName);
    return names;
}

std::vector<std::string> waterNames(const std::vector<TWaterBodyRec> &list)
{
    std::vector<std::string> names;
    for (const TWaterBodyRec &w : list)
        names.push_back(w.WaterBodyType);
    return names;
}

std::string oneLine(std::string text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else if (text[i] == '\r' || text[i] == '\n') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string raw17(double value)
{
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.17g", value);
    return buffer.data();
}

/// A scenario selected on the command line and assembled as its window would.
struct Scenario
{
    Family family = Family::Nl;
    TSituation situation;
    RangeTexts ranges;
    bool hasDrift = true;
    bool hasStages = false;
    Messages messages;
};

void requireCrop(const Options &o)
{
    if (!o.crop)
        fail(exitUsage, "--crop is required");
}

/// NL crop types of fruit trees in leaf and leafless.
constexpr int fruitInLeaf = 4;
constexpr int fruitLeafless = 5;

/// True for "leafless", false for "in-leaf".
bool parseStage(const std::string &stage)
{
    const std::string s = lowerTrimmed(stage);
    if (s == "leafless")
        return true;
    if (s != "in-leaf")
        fail(exitUsage, "--stage must be in-leaf or leafless");
    return false;
}

Scenario evaluate(Family family, const Options &o)
{
    requireCrop(o);
    Scenario sc;
    sc.family = family;
    TSituation &s = sc.situation;
    OpenScenario(s, family);
    switch (family) {
    case Family::Ctb: {
        if (o.technique || o.water || o.extended)
            fail(exitUsage, "--technique, --water and --extended do not apply to ctb");
        const int row = select(ctbNames(), *o.crop, "crop");
        const bool leafless = o.stage && parseStage(*o.stage);
        AssembleCTB(s, row, leafless);
        sc.hasStages = ctbTable[static_cast<std::size_t>(row)].HasStages;
        return sc;
    }
    case Family::Nl: {
        if (o.extended)
            fail(exitUsage, "--extended does not apply to nl");
        const WorkingCropTable working = PrepareNLScenarios();
        const auto waters = PrepareWaterBodies(Family::Nl);
        const int water = o.water ? select(waterNames(waters), *o.water, "water body") : 0;
        int type = 0;
        if (o.stage) {
            // The two fruit-tree crop types are one crop in two stages.
            const bool leafless = parseStage(*o.stage);
            const int staged = leafless ? fruitLeafless : fruitInLeaf;
            if (lowerTrimmed(*o.crop) == "fruit trees") {
                type = staged;
            } else {
                type = select(nlCropNames(), *o.crop, "crop");
                if (type != fruitInLeaf && type != fruitLeafless)
                    fail(exitUsage, "--stage applies to fruit trees only");
                if (type != staged)
                    fail(exitUsage, "--stage contradicts the crop \"" + trimBlanks(*o.crop) +
                                        "\"");
            }
        } else {
            type = select(nlCropNames(), *o.crop, "crop");
        }
        const int technique =
            o.technique ? select(nlTechniqueList(working, type), *o.technique, "technique") : 0;
        SelectWaterBody(s, waters[static_cast<std::size_t>(water)]);
        sc.ranges = AssembleNL(s, working, type, technique);
        sc.hasDrift = sc.ranges.computed;
        return sc;
    }
    case Family::Focus:
        break;
    }
    if (o.stage)
        fail(exitUsage, "--stage does not apply to focus");
    const auto waters = PrepareWaterBodies(Family::Focus);
    const int water = o.water ? select(waterNames(waters), *o.water, "water body") : 0;
    const int crop = select(focusCropNames(), *o.crop, "crop");
    const int technique =
        o.technique ? select(focusTechniqueList(crop, true), *o.technique, "technique") : 0;
    SelectWaterBody(s, waters[static_cast<std::size_t>(water)]);
    const FocusAssembly assembly = AssembleFocus(s, crop, technique, true);
    sc.hasDrift = assembly.hasEquivalent && assembly.ranges.computed;
    sc.ranges = assembly.ranges;
    if (assembly.message)
        sc.messages.push_back(*assembly.message);
    return sc;
}

std::string distancesFrom(const Scenario &sc)
{
    if (sc.family == Family::Ctb)
        return "";
    if (sc.family == Family::Focus)
        return "edge of crop";
    return sc.situation.CropMode == fromLastCropRow ? "last crop row" : "last nozzle";
}

void reportNoDrift(const Scenario &sc, std::ostream &err)
{
    for (const Message &m : sc.messages) {
        if (m.severity == Severity::Error)
            err << "qvr-cli: " << oneLine(m.text) << "\n";
    }
}

std::string messagesJson(const Messages &messages)
{
    std::vector<std::string> items;
    for (const Message &m : messages) {
        const char *severity = m.severity == Severity::Information ? "information"
                               : m.severity == Severity::Warning   ? "warning"
                                                                   : "error";
        items.push_back(JsonObject().addString("severity", severity).addString("text", m.text).str());
    }
    return jsonArray(items);
}

std::string driftJson(const Scenario &sc, bool hasValue, double value, const std::string &range)
{
    JsonObject o;
    o.add("value", hasValue ? jsonNumber(value) : std::string("null"));
    o.addString("text", hasValue ? formatDrift(value) : std::string("xxx"));
    if (!range.empty() && sc.family != Family::Ctb)
        o.addString("range", range);
    return o.str();
}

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
        if (sc.family == Family::Ctb) {
            j.addString("stage", s.Crop.CropStage);
        } else {
            j.addNumber("cropMode", s.CropMode);
            j.addString("distancesFrom", distancesFrom(sc));
            j.add("equivalentCrop", s.Crop.CropEquiv.empty() ? std::string("null")
                                                              : jsonString(s.Crop.CropEquiv));
            j.add("technique", s.Crop.ApplicationType.empty()
                                   ? std::string("null")
                                   : jsonString(s.Crop.ApplicationType));
            j.addString("waterBody", s.WaterBody.WaterBodyType);
        }
        j.add("surface", driftJson(sc, sc.hasDrift, s.SurfaceWaterDrift, sc.ranges.surfaceWater));
        j.add("bankToBank", driftJson(sc, sc.hasDrift, s.BankToBankDrift, sc.ranges.bankToBank));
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
    if (sc.family == Family::Ctb) {
        out << "crop stage:           " << s.Crop.CropStage << "\n";
        out << "spray drift [% of applied dosage]: " << displayDrift(s.SurfaceWaterDrift) << "\n";
        if (o.raw)
            out << "surface water raw:    " << raw17(s.SurfaceWaterDrift) << "\n";
        return exitOk;
    }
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
    double low = gridX - 0.01;
    double high = gridX;
    if (!(surfaceDriftAt(s, low) >= limit && surfaceDriftAt(s, high) < limit))
        return std::nullopt;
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
    if (o.positional.size() != 2)
        fail(exitUsage, "zone needs the family nl or focus");
    const Family family = parseFamily(o.positional[1], false);
    if (!o.limit)
        fail(exitUsage, "--limit is required");
    const Scenario sc = evaluate(family, o);
    if (!sc.hasDrift) {
        reportNoDrift(sc, err);
        return exitNoDrift;
    }
    const std::optional<double> limit = parseLimit(*o.limit);
    if (!limit)
        fail(exitUnknownSelection, oneLine(invalidLimitText));
    const ZoneResult r = CalculateZone(sc.situation, *limit);
    const char *outcome = r.outcome == ZoneOutcome::Found          ? "found"
                          : r.outcome == ZoneOutcome::NotNecessary ? "not-necessary"
                                                                   : "too-far";
    const std::string shownText = trimBlanks(r.text);
    std::optional<double> exact;
    if (o.exact && r.outcome != ZoneOutcome::TooFar)
        exact = exactCrossing(sc.situation, *limit, r.x);

    if (o.format == "json") {
        JsonObject j;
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
        if (o.exact)
            j.add("exactX", jsonNumber(exact));
        j.add("messages", messagesJson(r.messages));
        out << j.str() << "\n";
        return exitOk;
    }
    if (o.format == "kv") {
        out << "$required crop free zone = " << shownText << "\n";
        out << "$zone outcome = " << outcome << "\n";
        out << "$drift limit = " << trimBlanks(*o.limit) << "\n";
        for (const Message &m : r.messages)
            out << "#" << oneLine(m.text) << "\n";
        return exitOk;
    }
    out << "crop type:            " << sc.situation.Crop.CropType << "\n";
    out << "application:          " << sc.situation.Crop.ApplicationType << "\n";
    out << "water body:           " << sc.situation.WaterBody.WaterBodyType << "\n";
    out << "width averaged drift [% applied dosage]: " << trimBlanks(*o.limit) << "\n";
    out << "required crop free zone [m]: " << r.text << "\n";
    for (const Message &m : r.messages)
        out << oneLine(m.text) << "\n";
    if (o.raw || o.exact) {
        out << "grid x [m]:           " << raw17(r.x) << "\n";
        out << "drift at grid x:      " << raw17(r.drift) << "\n";
    }
    if (o.exact)
        out << "exact x [m]:          " << (exact ? raw17(*exact) : std::string("-")) << "\n";
    return exitOk;
}

/// Serialises run-index updates of parallel qvr-cli runs on one folder: the lock file is created
/// exclusively and removed again when the save is done.
class IndexLock
{
public:
    explicit IndexLock(const std::filesystem::path &folder)
        : m_path(folder / "QVRrunx.lck")
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (std::FILE *f = std::fopen(m_path.c_str(), "wx")) {
                std::fclose(f);
                m_held = true;
                return;
            }
            if (!std::filesystem::exists(m_path))
                fail(exitIo, "cannot create the lock file " + m_path.string());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        fail(exitIo, "the run index is locked by another run; remove " + m_path.string() +
                         " if no other run is going on");
    }
    ~IndexLock()
    {
        if (m_held) {
            std::error_code ignored;
            std::filesystem::remove(m_path, ignored);
        }
    }
    IndexLock(const IndexLock &) = delete;
    IndexLock &operator=(const IndexLock &) = delete;

private:
    std::filesystem::path m_path;
    bool m_held = false;
};

int runSave(const Options &o, std::ostream &out, std::ostream &err)
{
    if (o.positional.size() != 2)
        fail(exitUsage, "save needs the family ctb, nl or focus");
    const Family family = parseFamily(o.positional[1], true);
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
    const IndexLock lock(*o.dir);
    ResultStore store(*o.dir);
    const Messages startUp = store.startUp();
    for (const Message &m : startUp)
        err << "qvr-cli: " << oneLine(m.text) << "\n";
    if (!store.savingPossible())
        return exitIo;
    bool existed = false;
    const SaveResult result =
        store.save(family, sc.situation, [&](const std::string &) {
            existed = true;
            return o.overwrite;
        });
    switch (result.status) {
    case SaveStatus::Written:
        break;
    case SaveStatus::Cancelled:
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
    if (!result.indexWritten) {
        err << "qvr-cli: " << indexNotCreatedText << "\n";
        return exitIo;
    }
    return exitOk;
}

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
        if (o.family) {
            printNames(waterNames(PrepareWaterBodies(parseFamily(*o.family, false))), o, out);
        } else {
            std::vector<std::string> all;
            for (const ReferenceWaterBody &w : referenceWaterBodies)
                all.emplace_back(w.type);
            printNames(all, o, out);
        }
    } else if (what == "techniques") {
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
    printGrid(family == Family::Nl ? nlCropGrid(PrepareNLScenarios()) : focusCropGrid(), out);
    out << "\n";
    printGrid(waterGrid(PrepareWaterBodies(family), family), out);
    return exitOk;
}

/// Splits one CSV line; fields may be quoted with '"' (a doubled quote inside stands for one).
std::optional<std::vector<std::string>> splitCsv(std::string_view line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (quoted) {
            if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                fields.back() += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            fields.emplace_back();
        } else {
            fields.back() += ch;
        }
    }
    if (quoted)
        return std::nullopt;
    return fields;
}

/// One batch line: a drift, or a crop-free zone when a limit is given.
std::string batchLine(int lineNo, const std::vector<std::string> &fields, bool json, int &code)
{
    Options o;
    auto field = [&](std::size_t i) -> std::optional<std::string> {
        if (i >= fields.size() || trimBlanks(fields[i]).empty())
            return std::nullopt;
        return fields[i];
    };
    try {
        if (fields.size() > 6)
            fail(exitUsage, "more than 6 fields");
        const std::optional<std::string> familyText = field(0);
        if (!familyText)
            fail(exitUsage, "no family");
        const Family family = parseFamily(trimBlanks(*familyText), true);
        o.crop = field(1);
        o.technique = field(2);
        o.water = field(3);
        o.stage = field(4);
        const std::optional<std::string> limitText = field(5);
        const Scenario sc = evaluate(family, o);
        if (!sc.hasDrift)
            fail(exitNoDrift, oneLine(noBestFitText));
        const TSituation &s = sc.situation;
        if (limitText) {
            if (family == Family::Ctb)
                fail(exitUsage, "no crop-free zone for ctb");
            const std::optional<double> limit = parseLimit(*limitText);
            if (!limit)
                fail(exitUnknownSelection, oneLine(invalidLimitText));
            const ZoneResult r = CalculateZone(s, *limit);
            if (json) {
                return JsonObject()
                    .addNumber("line", lineNo)
                    .add("zone", JsonObject()
                                     .add("value", r.outcome == ZoneOutcome::Found
                                                       ? jsonNumber(r.zone)
                                                       : std::string("null"))
                                     .addString("text", trimBlanks(r.text))
                                     .str())
                    .addNumber("limit", *limit)
                    .add("messages", messagesJson(r.messages))
                    .str();
            }
            return std::to_string(lineNo) + "\tzone\t" + trimBlanks(r.text);
        }
        if (json) {
            JsonObject j;
            j.addNumber("line", lineNo);
            j.addString("family", familyKey(family));
            j.addString("crop", s.Crop.CropType);
            if (family == Family::Ctb) {
                j.addString("stage", s.Crop.CropStage);
            } else {
                j.addString("technique", s.Crop.ApplicationType);
                j.addString("waterBody", s.WaterBody.WaterBodyType);
            }
            j.add("surface", driftJson(sc, true, s.SurfaceWaterDrift, sc.ranges.surfaceWater));
            j.add("bankToBank", driftJson(sc, true, s.BankToBankDrift, sc.ranges.bankToBank));
            return j.str();
        }
        return std::to_string(lineNo) + "\tdrift\t" + formatDrift(s.SurfaceWaterDrift) + "\t" +
               formatDrift(s.BankToBankDrift);
    } catch (const CliError &e) {
        if (code == exitOk)
            code = e.code;
        if (json) {
            return JsonObject()
                .addNumber("line", lineNo)
                .addString("error", e.message)
                .addNumber("exitCode", e.code)
                .str();
        }
        return std::to_string(lineNo) + "\terror\t" + std::to_string(e.code) + "\t" +
               oneLine(e.message);
    }
}

int runBatch(const Options &o, std::istream &defaultInput, std::ostream &out)
{
    if (o.positional.size() != 2)
        fail(exitUsage, "batch needs a file or '-'");
    std::ifstream file;
    std::istream *in = &defaultInput;
    if (o.positional[1] != "-") {
        file.open(o.positional[1], std::ios::binary);
        if (!file)
            fail(exitIo, "cannot read " + o.positional[1]);
        in = &file;
    }
    int code = exitOk;
    std::string line;
    int lineNo = 0;
    while (std::getline(*in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string trimmed = trimBlanks(line);
        if (trimmed.empty() || trimmed.front() == '#' ||
            (lineNo == 1 && lowerTrimmed(trimmed).rfind("family,", 0) == 0))
            continue;
        const auto fields = splitCsv(line);
        if (!fields) {
            if (code == exitOk)
                code = exitUsage;
            out << (o.format == "json"
                        ? JsonObject()
                              .addNumber("line", lineNo)
                              .addString("error", "unbalanced quotes")
                              .addNumber("exitCode", exitUsage)
                              .str()
                        : std::to_string(lineNo) + "\terror\t1\tunbalanced quotes")
                << "\n";
            continue;
        }
        out << batchLine(lineNo, *fields, o.format == "json", code) << "\n";
    }
    return code;
}

void printHelp(std::ostream &out)
{
    out << usageText << "\nCTB crops:\n";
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

int runQvrCli(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    return runQvrCli(args, std::cin, out, err);
}

int runQvrCli(const std::vector<std::string> &args, std::istream &in, std::ostream &out,
              std::ostream &err)
{
    try {
        const Options o = parseOptions(args);
        if (o.help) {
            printHelp(out);
            return exitOk;
        }
        if (o.version) {
            out << versionText << "\n";
            return exitOk;
        }
        if (o.positional.empty())
            fail(exitUsage, "no command given");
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
        fail(exitUsage, "unknown command \"" + command + "\"");
    } catch (const CliError &e) {
        err << "qvr-cli: " << e.message << "\n";
        if (e.code == exitUsage)
            err << usageText;
        return e.code;
    } catch (const std::exception &e) {
        err << "qvr-cli: " << e.what() << "\n";
        return exitIo;
    }
}

} // namespace qvr::cli
