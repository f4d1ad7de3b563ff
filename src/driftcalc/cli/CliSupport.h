#pragma once

#include "driftcalc/model/Drift.h"
#include "driftcalc/model/Message.h"
#include "driftcalc/model/Scenarios.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvr::cli {

/// Usage text of qvr-cli.
extern const char *const usageText;
/// The exit-code lines of the usage text.
extern const char *const exitCodeText;

/// Ends a command with an exit code and a message for standard error.
struct CliError
{
    int code;
    std::string message;
};

[[noreturn]] void fail(int code, std::string message);

/// The command line, split into positional words and options.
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
    std::vector<std::string> given; ///< names of the options given, "limit", in order
};

Options parseOptions(const std::vector<std::string> &args);

/// `text` without surrounding blanks, in lower case (ASCII).
std::string lowerTrimmed(std::string_view text);

/// Picks an entry by exact name (trimmed, case-insensitive) or 0-based index.
int select(const std::vector<std::string> &names, const std::string &token, const char *what);

Family parseFamily(const std::string &text, bool allowCtb);
std::string familyKey(Family family);

std::vector<std::string> ctbNames();
std::vector<std::string> nlCropNames();
std::vector<std::string> focusCropNames();
std::vector<std::string> waterNames(const std::vector<TWaterBodyRec> &list);

/// A message text on one line (its line breaks become blanks).
std::string oneLine(std::string text);

/// Full precision, for comparing runs.
std::string raw17(double value);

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

/// Fails unless --crop was given.
void requireCrop(const Options &o);

Scenario evaluate(Family family, const Options &o);

/// Where the shown distances are counted from.
std::string distancesFrom(const Scenario &sc);

/// Prints the error messages of a scenario without drift.
void reportNoDrift(const Scenario &sc, std::ostream &err);

std::string messagesJson(const Messages &messages);
std::string driftJson(const Scenario &sc, bool hasValue, double value, const std::string &range);

/// The batch command: one result line per CSV input line.
int runBatch(const Options &o, std::istream &defaultInput, std::ostream &out);

} // namespace qvr::cli
