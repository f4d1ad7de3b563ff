/*
 * Encodes text, numbers, objects and arrays as JSON text for the command-line output. jsonString
 * escapes quotes, backslashes and control characters. jsonNumber writes finite doubles in their
 * shortest round-trip form and non-finite ones as null. JsonObject keeps already encoded member
 * values in insertion order and joins them only in str(), so a nested object is built by calling
 * str() on an inner JsonObject and passing that text to add.
 */
#include "driftcalc/cli/Json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace qvr::cli {

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char ch : text) {
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(ch) < 0x20) {
                std::array<char, 8> buffer{};
                std::snprintf(buffer.data(), buffer.size(), "\\u%04x",
                              static_cast<unsigned>(static_cast<unsigned char>(ch)));
                out += buffer.data();
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

std::string jsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null";
    std::array<char, 64> buffer{};
    // to_chars with no format argument writes the shortest text that reads back as the same
    // double, so 0.1 gives "0.1"; 64 characters is far more than any such form needs.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string jsonNumber(const std::optional<double> &value)
{
    return value ? jsonNumber(*value) : std::string("null");
}

JsonObject &JsonObject::add(std::string_view key, std::string encodedValue)
{
    // The value is stored as given, with no check; a repeated key is not merged, so it appears
    // twice in str().
    m_members.emplace_back(std::string(key), std::move(encodedValue));
    return *this;
}

JsonObject &JsonObject::addString(std::string_view key, std::string_view text)
{
    return add(key, jsonString(text));
}

JsonObject &JsonObject::addNumber(std::string_view key, double value)
{
    return add(key, jsonNumber(value));
}

std::string JsonObject::str() const
{
    std::string out = "{";
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += jsonString(m_members[i].first);
        out += ": ";
        out += m_members[i].second;
    }
    out += "}";
    return out;
}

std::string jsonArray(const std::vector<std::string> &encodedValues)
{
    std::string out = "[";
    for (std::size_t i = 0; i < encodedValues.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += encodedValues[i];
    }
    out += "]";
    return out;
}

} // namespace qvr::cli
