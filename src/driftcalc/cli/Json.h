#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvr::cli {

/// A JSON string literal (quotes included).
std::string jsonString(std::string_view text);

/// A JSON number in the shortest form that reads back as `value`; null when not finite.
std::string jsonNumber(double value);

/// A JSON number or null.
std::string jsonNumber(const std::optional<double> &value);

/// Builds one JSON object from already encoded member values, in order.
class JsonObject
{
public:
    JsonObject &add(std::string_view key, std::string encodedValue);
    JsonObject &addString(std::string_view key, std::string_view text);
    JsonObject &addNumber(std::string_view key, double value);
    std::string str() const;

private:
    std::vector<std::pair<std::string, std::string>> m_members;
};

/// A JSON array of already encoded values.
std::string jsonArray(const std::vector<std::string> &encodedValues);

} // namespace qvr::cli
