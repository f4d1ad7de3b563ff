#pragma once

#include "Text.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace keldar::standin {

/// One value list of the input file: "key = v1 v2 ..." plus its continuation lines.
struct KeyEntry
{
    std::vector<std::string> values; ///< quotes removed; "a,b" split at commas
    int line = 0;                    ///< line number of the key line (1-based)
};

/// A table of the input file: a heading line of names ("bdwb por tor raomwb") and its rows.
struct TableEntry
{
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    int line = 0;
};

/// The model input file (".txw"), read tolerantly: keys and tables are gathered per section
/// ("*   Section N: ..." frames); comments after '!' and lines starting with '*' are skipped.
/// Keys are compared without regard to case and trailing blanks.
class InputFile
{
public:
    /// Reads `path`. Throws InputError when the file cannot be read or lacks its end line.
    static InputFile read(const std::string &path);
    /// Parses the text of an input file (for tests); `name` is used in messages.
    static InputFile parse(const std::string &text, const std::string &name);

    bool has(int section, const std::string &key) const;
    /// The first value of a key as a number. Throws InputError when missing or not a number.
    double number(int section, const std::string &key) const;
    std::optional<double> optionalNumber(int section, const std::string &key) const;
    /// Integer switch; missing gives `fallback`. Throws when present but not an integer.
    long long integer(int section, const std::string &key, long long fallback) const;
    /// All values as numbers, "n*v" expanded to n copies of v. Throws when missing or bad.
    std::vector<double> numbers(int section, const std::string &key) const;
    /// The first value as text (quotes removed). Throws when missing.
    std::string text(int section, const std::string &key) const;
    std::string optionalText(int section, const std::string &key) const;
    /// The table whose heading starts with `firstColumn`; nullptr when absent.
    const TableEntry *table(int section, const std::string &firstColumn) const;

    /// Lines the reader could not place (kept as warnings).
    const std::vector<std::string> &notes() const { return m_notes; }
    const std::string &name() const { return m_name; }

private:
    const KeyEntry &entry(int section, const std::string &key) const;
    std::string where(int section, const std::string &key) const;

    std::string m_name;
    std::map<std::pair<int, std::string>, KeyEntry> m_keys;
    std::map<std::pair<int, std::string>, TableEntry> m_tables;
    std::vector<std::string> m_notes;
};

/// Monthly temperatures of the meteo file (".met"): (year, month) -> degrees Celsius.
struct MeteoData
{
    std::map<std::pair<int, int>, double> temperatures;

    /// Reads the file; throws InputError when a data line is malformed or the file is unreadable.
    static MeteoData read(const std::string &path);
    static MeteoData parse(const std::string &text, const std::string &name);
};

} // namespace keldar::standin
