#include "InputFile.h"

#include <fstream>
#include <sstream>

namespace keldar::standin {

namespace {

std::string readFile(const std::string &path, const std::string &what)
{
    // Binary mode keeps '\r', which splitLines then strips, so CRLF and LF files read alike.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw InputError("Unable to open the " + what + " " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Only bad() is checked: an open that failed was caught above, and reaching the end of the
    // file is normal.
    if (in.bad()) {
        throw InputError("Unable to read the " + what + " " + path);
    }
    return text.str();
}

std::vector<std::string_view> splitLines(const std::string &text)
{
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    // Empty text gives no lines, and a final newline adds no empty last line.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return lines;
}

// The part of a line before a '!' that is not inside single quotes.
std::string_view stripComment(std::string_view line)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Each quote toggles, so in "name = 'a!b' ! note" only " ! note" is cut.
        if (line[i] == '\'') {
            quoted = !quoted;
        } else if (line[i] == '!' && !quoted) {
            return line.substr(0, i);
        }
    }
    return line;
}

std::size_t findOutsideQuotes(std::string_view line, char wanted)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\'') {
            quoted = !quoted;
        } else if (line[i] == wanted && !quoted) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Values of a key or table row: quoted texts stay whole, other pieces split at blanks and commas.
std::vector<std::string> splitValues(std::string_view text)
{
    std::vector<std::string> values;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == ' ' || c == ',' || c == '\t') {
            ++pos;
            continue;
        }
        if (c == '\'') {
            // A quote left open takes the rest of the text: "'a b', 3,4" gives "a b", "3", "4",
            // while "'open 5" gives "open 5".
            const std::size_t close = text.find('\'', pos + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            values.emplace_back(text.substr(pos + 1, end - pos - 1));
            pos = end + 1;
            continue;
        }
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] != ' ' && text[pos] != ',' && text[pos] != '\t') {
            ++pos;
        }
        values.emplace_back(text.substr(start, pos - start));
    }
    return values;
}

bool startsWithLetter(std::string_view token)
{
    return !token.empty() && ((token[0] >= 'a' && token[0] <= 'z') || (token[0] >= 'A' && token[0] <= 'Z'));
}

} // namespace

InputFile InputFile::read(const std::string &path)
{
    return parse(readFile(path, "input file"), path);
}

InputFile InputFile::parse(const std::string &text, const std::string &name)
{
    InputFile file;
    file.m_name = name;
    enum class Context { None, Key, Table };
    Context context = Context::None;
    KeyEntry *currentKey = nullptr;
    TableEntry *currentTable = nullptr;
    int section = 0;
    bool endLine = false;
    int lineNumber = 0;

    for (std::string_view raw : splitLines(text)) {
        ++lineNumber;
        // After the end line every line is skipped; a non-blank one only leaves a note.
        if (endLine) {
            if (!trim(raw).empty()) {
                file.m_notes.push_back("Line " + std::to_string(lineNumber) +
                                       " after the end line of the input file is ignored.");
            }
            continue;
        }
        const std::string_view trimmed = trim(raw);
        // A line starting with '*' ends any key or table context; "* Section 3:" switches to
        // section 3, and an unparsable number keeps the section as it was.
        if (!trimmed.empty() && trimmed.front() == '*') {
            context = Context::None;
            const auto tokens = splitTokens(trimmed);
            if (tokens.size() >= 3 && tokens[0] == "*" && tokens[1] == "Section") {
                std::string_view number = tokens[2];
                if (!number.empty() && number.back() == ':') {
                    number.remove_suffix(1);
                }
                if (const auto value = parseInteger(number)) {
                    section = static_cast<int>(*value);
                }
            }
            // A prefix test, so any text after the marker is allowed.
            if (trimmed.rfind("*----END OF FILE", 0) == 0) {
                endLine = true;
            }
            continue;
        }
        const std::string_view content = trim(stripComment(raw));
        if (content.empty()) {
            // A blank line, or one holding only a comment, ends a key's continuation lines and a
            // table.
            context = Context::None;
            continue;
        }
        const std::size_t equals = findOutsideQuotes(content, '=');
        if (equals != std::string_view::npos) {
            const std::string key = toLower(trim(content.substr(0, equals)));
            const auto slot = std::make_pair(section, key);
            // The first definition of a key in a section wins; the later line is noted and
            // ignored.
            if (file.m_keys.count(slot) != 0) {
                file.m_notes.push_back("Key '" + key + "' appears twice in section " +
                                       std::to_string(section) + "; line " +
                                       std::to_string(lineNumber) + " is ignored.");
                // Resets the context, so the lines that follow are not appended to the key defined
                // before the ignored one.
                context = Context::None;
                continue;
            }
            KeyEntry &entry = file.m_keys[slot];
            entry.values = splitValues(content.substr(equals + 1));
            entry.line = lineNumber;
            currentKey = &entry;
            context = Context::Key;
            continue;
        }
        const std::vector<std::string> values = splitValues(content);
        // Inside a table, every line that is not a key becomes a row, even one starting with a
        // letter.
        if (context == Context::Table && currentTable != nullptr) {
            currentTable->rows.push_back(values);
        } else if (startsWithLetter(content) && !parseNumber(values.front())) {
            TableEntry &table = file.m_tables[std::make_pair(section, toLower(values.front()))];
            table = TableEntry{};
            for (const std::string &column : values) {
                table.columns.push_back(toLower(column));
            }
            table.line = lineNumber;
            currentTable = &table;
            context = Context::Table;
        } else if (context == Context::Key && currentKey != nullptr) {
            // Outside a table, a value line continues the last key: "n = 1 2" followed by "3 4"
            // gives four values.
            currentKey->values.insert(currentKey->values.end(), values.begin(), values.end());
        } else {
            file.m_notes.push_back("Line " + std::to_string(lineNumber) +
                                   " of the input file is not understood and is ignored.");
        }
    }
    if (!endLine) {
        // Without the end line the file may be cut short, so it is refused rather than half read.
        throw InputError("The input file " + name +
                         " has no end line (*----END OF FILE...); it may be incomplete.");
    }
    return file;
}

std::string InputFile::where(int section, const std::string &key) const
{
    return "key '" + key + "' in section " + std::to_string(section) + " of the input file";
}

const KeyEntry &InputFile::entry(int section, const std::string &key) const
{
    const auto found = m_keys.find(std::make_pair(section, toLower(key)));
    // A key written with nothing after '=' counts as missing, like has() below.
    if (found == m_keys.end() || found->second.values.empty()) {
        throw InputError("Missing " + where(section, key) + ".");
    }
    return found->second;
}

bool InputFile::has(int section, const std::string &key) const
{
    const auto found = m_keys.find(std::make_pair(section, toLower(key)));
    return found != m_keys.end() && !found->second.values.empty();
}

double InputFile::number(int section, const std::string &key) const
{
    const KeyEntry &found = entry(section, key);
    // Only the first value is used; any further values are ignored.
    const auto value = parseNumber(found.values.front());
    if (!value) {
        throw InputError("The value '" + found.values.front() + "' of " + where(section, key) +
                         " (line " + std::to_string(found.line) + ") is not a number.");
    }
    return *value;
}

std::optional<double> InputFile::optionalNumber(int section, const std::string &key) const
{
    if (!has(section, key)) {
        return std::nullopt;
    }
    return number(section, key);
}

long long InputFile::integer(int section, const std::string &key, long long fallback) const
{
    // The fallback applies only when the key is absent; a value that is present but malformed
    // still throws.
    if (!has(section, key)) {
        return fallback;
    }
    const KeyEntry &found = entry(section, key);
    const auto value = parseInteger(found.values.front());
    if (!value) {
        throw InputError("The value '" + found.values.front() + "' of " + where(section, key) +
                         " (line " + std::to_string(found.line) + ") is not an integer.");
    }
    return *value;
}

std::vector<double> InputFile::numbers(int section, const std::string &key) const
{
    const KeyEntry &found = entry(section, key);
    std::vector<double> result;
    for (const std::string &token : found.values) {
        // "count*value" repeats a value: "3*0.5" gives 0.5, 0.5, 0.5 and "0*7" gives nothing.
        const std::size_t star = token.find('*');
        long long count = 1;
        std::string_view value(token);
        if (star != std::string::npos) {
            const auto parsedCount = parseInteger(value.substr(0, star));
            // The repeat count must be 0 to 1000000.
            if (!parsedCount || *parsedCount < 0 || *parsedCount > 1000000) {
                throw InputError("The value '" + token + "' of " + where(section, key) +
                                 " (line " + std::to_string(found.line) +
                                 ") is not a valid repeat count.");
            }
            count = *parsedCount;
            value = value.substr(star + 1);
        }
        const auto parsed = parseNumber(value);
        if (!parsed) {
            throw InputError("The value '" + token + "' of " + where(section, key) + " (line " +
                             std::to_string(found.line) + ") is not a number.");
        }
        result.insert(result.end(), static_cast<std::size_t>(count), *parsed);
    }
    return result;
}

std::string InputFile::text(int section, const std::string &key) const
{
    return entry(section, key).values.front();
}

std::string InputFile::optionalText(int section, const std::string &key) const
{
    // Empty when the key is absent or has no values.
    return has(section, key) ? text(section, key) : std::string();
}

const TableEntry *InputFile::table(int section, const std::string &firstColumn) const
{
    // Lookup by the lowercased first column; null when that section has no such table.
    const auto found = m_tables.find(std::make_pair(section, toLower(firstColumn)));
    return found == m_tables.end() ? nullptr : &found->second;
}

MeteoData MeteoData::read(const std::string &path)
{
    return parse(readFile(path, "meteo file"), path);
}

MeteoData MeteoData::parse(const std::string &text, const std::string &name)
{
    MeteoData data;
    bool inTable = false;
    int lineNumber = 0;
    for (std::string_view line : splitLines(text)) {
        ++lineNumber;
        const auto tokens = splitTokens(trim(line));
        if (tokens.empty()) {
            continue;
        }
        if (!inTable) {
            // Lines are skipped until one whose first token is "yearmet" (case ignored); that
            // header line itself holds no data.
            inTable = toLower(tokens.front()) == "yearmet";
            continue;
        }
        // A line starting with '!' or '*' ends the table, and the search for the next "yearmet"
        // header starts again; blank lines are skipped without ending it.
        if (tokens.front().front() == '!' || tokens.front().front() == '*') {
            inTable = false;
            continue;
        }
        // A row must have exactly three tokens, with the month from 1 to 12, or the whole file is
        // refused.
        const auto year = tokens.size() == 3 ? parseInteger(tokens[0]) : std::nullopt;
        const auto month = tokens.size() == 3 ? parseInteger(tokens[1]) : std::nullopt;
        const auto temperature = tokens.size() == 3 ? parseNumber(tokens[2]) : std::nullopt;
        if (!year || !month || !temperature || *month < 1 || *month > 12) {
            throw InputError("Line " + std::to_string(lineNumber) + " of the meteo file " + name +
                             " is not a line of year, month and temperature.");
        }
        // A repeated year and month overwrites the earlier temperature.
        data.temperatures[std::make_pair(static_cast<int>(*year), static_cast<int>(*month))] =
            *temperature;
    }
    return data;
}

} // namespace keldar::standin
