// Reading the fields of a library document with their types and bounds checked: a field of
// the wrong type or out of its bounds stops the load with a message that names the file, the
// symbol (and where in it) and the field.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Where in the library a value is read: its file and a trail such as "symbol Door, layer 2,
// span 1". Names from the file are quoted through printable().
struct FieldContext {
    std::string file;
    std::string where;
    [[noreturn]] void fail(const std::string& what) const;
    FieldContext at(const std::string& more) const; // a place inside this one
};

// An outside name or value fit to quote in a message: escaped, cut, in double quotes.
std::string inQuotes(std::string_view text);

// A number from `lo` to `hi`; `what` names it in errors.
double numberValue(const FieldContext& c, const nlohmann::json& v, const std::string& what,
                   double lo, double hi);

// Optional fields of object `o`: `dflt` when `key` is absent, otherwise its checked value.
double numberField(const FieldContext& c, const nlohmann::json& o, const char* key, double dflt,
                   double lo, double hi);
int wholeField(const FieldContext& c, const nlohmann::json& o, const char* key, int dflt, int lo,
               int hi);
bool flagField(const FieldContext& c, const nlohmann::json& o, const char* key, bool dflt);
std::string stringField(const FieldContext& c, const nlohmann::json& o, const char* key,
                        const std::string& dflt);

// An array of `minN` to `maxN` numbers, each from `lo` to `hi`; `key` names it in errors.
std::vector<double> numberList(const FieldContext& c, const nlohmann::json& v, const char* key,
                               size_t minN, size_t maxN, double lo, double hi);

} // namespace eng
