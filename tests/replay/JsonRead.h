#pragma once
// A small JSON reader for checking what the runner writes: objects keep
// their keys in order, numbers are doubles. Null on anything malformed.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace replay_tests {

struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;                           // arrays
    std::vector<std::pair<std::string, Json>> fields;  // objects, in order

    bool has(std::string_view key) const { return find(key) != nullptr; }
    const Json* find(std::string_view key) const;
    // The field, or a null value when absent.
    const Json& operator[](std::string_view key) const;
    const Json& operator[](std::size_t i) const { return items.at(i); }
    std::vector<std::string> keys() const;
    bool isNull() const { return type == Type::Null; }
};

// The whole text must be one value (surrounding white space allowed).
std::optional<Json> parseJson(std::string_view text);

}  // namespace replay_tests
