/*
 * Runs the batch command. It reads CSV lines from a file or standard input, evaluates each as a
 * drift or crop-free zone request, and prints one result line per input line, as text or JSON.
 * runBatch skips blank, comment and header lines, splits the rest with splitCsv and passes the
 * fields to batchLine. batchLine turns every CliError into an error line instead of ending the
 * batch. The shared code variable keeps the exit code of the first failing line, and runBatch
 * returns it.
 */
#include "driftcalc/cli/CliSupport.h"

#include "driftcalc/cli/Json.h"
#include "driftcalc/cli/QvrCli.h"
#include "driftcalc/model/Format.h"
#include "driftcalc/model/Zone.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>

namespace qvr::cli {

namespace {

/// Splits one CSV line; fields may be quoted with '"' (a doubled quote inside stands for one).
std::optional<std::vector<std::string>> splitCsv(std::string_view line)
{
    // Starts with one empty field, so an empty line yields one empty field and a,,b yields three.
    // A quote may open anywhere in a field: a"b,c"d gives the single field ab,cd.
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
    // A quote still open at the end of the line makes the whole line invalid.
    if (quoted)
        return std::nullopt;
    return fields;
}

/// One batch line: a drift, or a crop-free zone when a limit is given.
std::string batchLine(int lineNo, const std::vector<std::string> &fields, bool json, int &code)
{
    Options o;
    // A missing or blank field comes back as nothing, so the option stays unset and evaluate
    // applies its default. A present field is returned as it stands.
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
        // The scenario is evaluated before the limit is examined. A selection or no-drift error is
        // therefore reported even on a line that also has a bad limit.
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
            // For a zone, value is null unless the calculation found one; the text and messages
            // come from the zone result.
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
            // A ctb line reports the crop stage instead of the technique and water body.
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
        // Only the first failure sets the code; later failing lines still print their error but
        // leave the code unchanged.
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

} // namespace

int runBatch(const Options &o, std::istream &defaultInput, std::ostream &out)
{
    // positional holds the command word and the file name, so exactly two are needed.
    if (o.positional.size() != 2)
        fail(exitUsage, "batch needs a file or '-'");
    std::ifstream file;
    std::istream *in = &defaultInput;
    if (o.positional[1] != "-") {
        std::error_code ec;
        // A folder is refused with its own message before the open is tried.
        if (std::filesystem::is_directory(o.positional[1], ec))
            fail(exitIo, "cannot read " + o.positional[1] + ": it is a folder");
        file.open(o.positional[1], std::ios::binary);
        if (!file)
            fail(exitIo, "cannot read " + o.positional[1]);
        in = &file;
    }
    int code = exitOk;
    std::string line;
    int lineNo = 0;
    while (std::getline(*in, line)) {
        // lineNo counts every physical line, including skipped ones, so reported numbers match the
        // file.
        ++lineNo;
        // The file is opened in binary mode, so a CR before the line feed stays in the line and is
        // dropped here. CRLF and LF files then read alike.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string trimmed = trimBlanks(line);
        // Skips blank lines, lines starting with '#' after trimming, and a first line beginning
        // "family," in any case.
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
                        : std::to_string(lineNo) + "\terror\t" + std::to_string(exitUsage) +
                              "\tunbalanced quotes")
                << "\n";
            continue;
        }
        out << batchLine(lineNo, *fields, o.format == "json", code) << "\n";
    }
    // getline stops both at end of input and on a read error; only bad() marks the error, which
    // becomes an I/O failure.
    if (in->bad())
        fail(exitIo, "reading " + o.positional[1] + " failed");
    return code;
}


} // namespace qvr::cli
