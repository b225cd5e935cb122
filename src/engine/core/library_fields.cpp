/*
 * Turns JSON values into checked C++ values, or throws a LibraryError that says where the value
 * stood and what was wrong with it. The readers of optional fields look the key up and hand back
 * the default when it is absent; a key that is present must have the right type and, for numbers,
 * lie within inclusive bounds. Failures go through FieldContext::fail, which does not return, so
 * code after a check can rely on the value.
 */
#include "engine/core/library_fields.h"

#include "engine/core/assets.h"
#include "engine/core/library_limits.h"
#include "engine/core/safe_io.h"

#include <cmath>
#include <cstdio>

namespace eng {

using json = nlohmann::json;

namespace {

// Ten significant digits keep bounds readable: 1e6 prints as 1000000 and 0.1 as 0.1. The longest
// result, with sign and exponent, fits well within the buffer.
std::string show(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// What was found instead: the number itself, or the kind of value.
std::string found(const json& v) {
    if (v.is_number()) return show(v.get<double>());
    return std::string("a ") + (v.is_string() ? "string" : v.type_name());
}

std::string field(const char* key) {
    return std::string("\"") + key + "\"";
}

} // namespace

void FieldContext::fail(const std::string& what) const {
    // With file "a.json" and where "symbol Door" the text starts "a.json: symbol Door: "; an empty
    // where leaves out its part and its colon.
    throw LibraryError(file + ": " + (where.empty() ? "" : where + ": ") + what);
}

// Returns a new context and leaves this one as it was, so one context can serve as the base for
// several places inside it.
FieldContext FieldContext::at(const std::string& more) const {
    return {file, where.empty() ? more : where + ", " + more};
}

std::string inQuotes(std::string_view text) {
    // Appended, not `"\"" + printable(...)`: g++ 12 sees a false overlap in inserting at the
    // front of a temporary (-Wrestrict, at -O2 and above).
    std::string quoted = "\"";
    quoted += printable(text, limits::kQuote);
    quoted += '"';
    return quoted;
}

double numberValue(const FieldContext& c, const json& v, const std::string& what, double lo,
                   double hi) {
    // A value that is no number becomes NaN, which fails both comparisons below, so one test
    // refuses wrong types and wrong ranges alike.
    double n = v.is_number() ? v.get<double>() : NAN;
    if (!(n >= lo && n <= hi)) // also refuses NaN
        c.fail(what + " must be a number from " + show(lo) + " to " + show(hi) + ", not " +
               found(v));
    return n;
}

double numberField(const FieldContext& c, const json& o, const char* key, double dflt, double lo,
                   double hi) {
    auto it = o.find(key);
    // The default is returned as given, without being held to lo and hi.
    return it == o.end() ? dflt : numberValue(c, *it, field(key), lo, hi);
}

int wholeField(const FieldContext& c, const json& o, const char* key, int dflt, int lo, int hi) {
    auto it = o.find(key);
    if (it == o.end()) return dflt;
    // Read as a double so that 2.5 is refused rather than cut to 2, while 3.0 passes as 3. The
    // range is tested before the cast below, because converting a double that does not fit an int
    // is undefined.
    double v = it->is_number() ? it->get<double>() : NAN;
    if (!(v >= lo && v <= hi) || std::floor(v) != v)
        c.fail(field(key) + " must be a whole number from " + std::to_string(lo) + " to " +
               std::to_string(hi) + ", not " + found(*it));
    return static_cast<int>(v);
}

bool flagField(const FieldContext& c, const json& o, const char* key, bool dflt) {
    auto it = o.find(key);
    if (it == o.end()) return dflt;
    // No conversion is made: 0, 1 and "true" are refused.
    if (!it->is_boolean()) c.fail(field(key) + " must be true or false, not " + found(*it));
    return it->get<bool>();
}

std::string stringField(const FieldContext& c, const json& o, const char* key,
                        const std::string& dflt) {
    auto it = o.find(key);
    if (it == o.end()) return dflt;
    if (!it->is_string()) c.fail(field(key) + " must be a string, not " + found(*it));
    return it->get<std::string>();
}

std::vector<double> numberList(const FieldContext& c, const json& v, const char* key, size_t minN,
                               size_t maxN, double lo, double hi) {
    // The message is made only when it is needed: most fields are right.
    auto shape = [&] {
        // With equal limits of 2 this reads "an array of 2 numbers"; with 2 and 4, "an array of 2
        // to 4 numbers".
        return field(key) + " must be an array of " + std::to_string(minN) +
               (minN == maxN ? "" : " to " + std::to_string(maxN)) + " numbers from " + show(lo) +
               " to " + show(hi);
    };
    // The count is checked before anything is reserved, so maxN also bounds the memory taken here.
    if (!v.is_array() || v.size() < minN || v.size() > maxN) c.fail(shape());
    std::vector<double> out;
    out.reserve(v.size());
    for (auto& x : v) {
        double n = x.is_number() ? x.get<double>() : NAN;
        if (!(n >= lo && n <= hi)) c.fail(shape() + ", not " + found(x));
        out.push_back(n);
    }
    return out;
}

} // namespace eng
