/*
 * Shared support for the command-line tool: usage and exit-code texts, option parsing,
 * name-or-index selection from the tables, and evaluate, which turns a family and the parsed
 * options into a Scenario. Errors are raised through fail as a CliError carrying an exit code;
 * batchLine, for one, catches them per line. parseOptions fills Options, while select and
 * parseFamily map tokens to indexes and families. evaluate uses these to pick the crop, technique
 * and water body before calling the table assembly functions. The JSON and text helpers at the end
 * format the result.
 */
#include "driftcalc/cli/CliSupport.h"

#include "driftcalc/cli/Json.h"
#include "driftcalc/cli/QvrCli.h"
#include "driftcalc/model/Format.h"
#include "driftcalc/model/Tables.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ostream>

namespace qvr::cli {

const char *const usageText =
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
    "'qvr-cli COMMAND --help' describes one command.\n";

const char *const exitCodeText =
    "Exit codes: 0 done, 1 failed, 2 wrong command line (also an unknown crop, technique or\n"
    "water body, or a limit that is not a number), 3 no drift available (FOCUS-like crop without\n"
    "equivalent crop type), 4 I/O or run-index error, 5 run index exceeds 9999, 6 result file\n"
    "exists (no --overwrite).\n";

// Never returns: select and parseFamily end with a call to fail and rely on the throw instead of a
// return.
void fail(int code, std::string message) { throw CliError{code, std::move(message)}; }

Options parseOptions(const std::vector<std::string> &args)
{
    Options o;
    // Options that take a value, each mapped to the member it fills; --format is handled
    // separately below.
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
        // -h and -V are the only short options. Any other argument not starting with "--", and "-"
        // itself, is positional, so "-5" or "-x" end up among the positionals.
        if (arg == "-h") {
            o.help = true;
            o.given.push_back("help");
            continue;
        }
        if (arg == "-V") {
            o.version = true;
            o.given.push_back("version");
            continue;
        }
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "-") {
            o.positional.push_back(arg);
            continue;
        }
        std::optional<std::string> inlineValue;
        // --name=value is split at the first '=', so the value may itself contain '='.
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        bool known = false;
        // Every long option is recorded by name without "--", once per occurrence.
        o.given.push_back(arg.substr(2));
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
                    // Without an inline value, the next argument is taken whatever it looks like,
                    // so "--crop --raw" sets crop to "--raw". A repeated option overwrites the
                    // earlier value.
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
    // Checked only after all arguments are read, so the last --format given decides.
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

int select(const std::vector<std::string> &names, const std::string &token, const char *what)
{
    // Names win over indexes: a table name matching the token, ignoring case and surrounding
    // blanks, is taken before the token is read as a number.
    const std::string wanted = lowerTrimmed(token);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (lowerTrimmed(names[i]) == wanted)
            return static_cast<int>(i);
    }
    // Only all-digit tokens of at most 4 digits are read as an index, which keeps stoi in range. "
    // 07 " selects index 7 when the table holds more than 7 names.
    if (!wanted.empty() && std::all_of(wanted.begin(), wanted.end(),
                                       [](unsigned char ch) { return std::isdigit(ch) != 0; })) {
        if (wanted.size() <= 4) {
            const int index = std::stoi(wanted);
            if (index < static_cast<int>(names.size()))
                return index;
        }
    }
    // The error lists every valid entry with its index, one per line.
    std::string valid;
    for (std::size_t i = 0; i < names.size(); ++i)
        valid += "\n  " + std::to_string(i) + "  " + names[i];
    fail(exitUnknownSelection, std::string("unknown ") + what + " \"" + token + "\"; valid " +
                                   what + "s:" + valid);
}

Family parseFamily(const std::string &text, bool allowCtb)
{
    // Compared exactly, with no trimming or case folding; ctb is accepted only when allowCtb is
    // true.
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

// Each name list keeps table order, so its positions are the indexes that select returns and the
// assemble functions take.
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

// A CR LF pair becomes one blank, and each lone CR or LF becomes one blank: a, CR, LF, b gives "a
// b", while a, LF, LF, b gives "a  b".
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
    // 17 significant digits are enough for the text to read back as the same double.
    std::snprintf(buffer.data(), buffer.size(), "%.17g", value);
    return buffer.data();
}

void requireCrop(const Options &o)
{
    if (!o.crop)
        fail(exitUsage, "--crop is required");
}

namespace {

/// NL crop types of fruit trees in leaf and leafless.
constexpr int fruitInLeaf = 4;
constexpr int fruitLeafless = 5;

/// True for "leafless", false for "in-leaf".
bool parseStage(const std::string &stage)
{
    // Case and surrounding blanks are ignored; anything other than leafless or in-leaf fails.
    const std::string s = lowerTrimmed(stage);
    if (s == "leafless")
        return true;
    if (s != "in-leaf")
        fail(exitUsage, "--stage must be in-leaf or leafless");
    return false;
}

} // namespace

Scenario evaluate(Family family, const Options &o)
{
    // Every family needs --crop, and it is checked before any table is opened.
    requireCrop(o);
    Scenario sc;
    sc.family = family;
    TSituation &s = sc.situation;
    OpenScenario(s, family);
    switch (family) {
    case Family::Ctb: {
        // ctb takes only a crop and a stage; a missing --stage means in-leaf.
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
        // Without --water, the first water body of the family is used. With it, an unknown name
        // fails before the crop is looked at.
        const int water = o.water ? select(waterNames(waters), *o.water, "water body") : 0;
        int type = 0;
        // With --stage, the crop "fruit trees" picks the fruit-tree type of that stage. Any other
        // crop must itself be one of the two fruit-tree types and agree with the stage, so --crop
        // 4 with leafless fails as a contradiction.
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
        // The technique list depends on the working table and the crop type, so it is chosen only
        // after the type is fixed; the default is the first technique.
        const int technique =
            o.technique ? select(nlTechniqueList(working, type), *o.technique, "technique") : 0;
        // The water body is set on the situation before AssembleNL, which returns the drift
        // ranges; hasDrift follows whether they were computed.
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
    // Techniques are always selected from the extended list, whether or not --extended was given.
    const int technique =
        o.technique ? select(focusTechniqueList(crop, true), *o.technique, "technique") : 0;
    SelectWaterBody(s, waters[static_cast<std::size_t>(water)]);
    const FocusAssembly assembly = AssembleFocus(s, crop, technique, true);
    // Drift exists only when the crop has an equivalent crop type and the ranges were computed; an
    // assembly message is kept either way.
    sc.hasDrift = assembly.hasEquivalent && assembly.ranges.computed;
    sc.ranges = assembly.ranges;
    if (assembly.message)
        sc.messages.push_back(*assembly.message);
    return sc;
}

std::string distancesFrom(const Scenario &sc)
{
    // The reference line of the drift distances: none for ctb, the crop edge for focus, and for nl
    // the last crop row or the last nozzle, by the situation's crop mode.
    if (sc.family == Family::Ctb)
        return "";
    if (sc.family == Family::Focus)
        return "edge of crop";
    return sc.situation.CropMode == fromLastCropRow ? "last crop row" : "last nozzle";
}

void reportNoDrift(const Scenario &sc, std::ostream &err)
{
    // Only error messages are printed, each flattened to one line; information and warnings are
    // dropped.
    for (const Message &m : sc.messages) {
        if (m.severity == Severity::Error)
            err << "qvr-cli: " << oneLine(m.text) << "\n";
    }
}

std::string messagesJson(const Messages &messages)
{
    std::vector<std::string> items;
    for (const Message &m : messages) {
        // Any severity other than information or warning is written as "error".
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
    // Without a value, "value" is JSON null and the text is "xxx". The range is added only when
    // non-empty, and never for ctb.
    o.add("value", hasValue ? jsonNumber(value) : std::string("null"));
    o.addString("text", hasValue ? formatDrift(value) : std::string("xxx"));
    if (!range.empty() && sc.family != Family::Ctb)
        o.addString("range", range);
    return o.str();
}

} // namespace qvr::cli
