/*
 * Reads the page's query string through a script that returns it as a JSON list of pairs, and
 * keeps the well-formed ones.
 */
#include "web/page_query.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

std::vector<std::pair<std::string, std::string>> pageQuery() {
    std::vector<std::pair<std::string, std::string>> pairs;
    const char* text = emscripten_run_script_string(
        "JSON.stringify(Array.from(new URLSearchParams(location.search)))");
    // With exceptions off, malformed text gives a discarded value, which is no array.
    const auto list = nlohmann::json::parse(text ? text : "[]", nullptr, false);
    if (!list.is_array()) return pairs;
    for (const auto& pair : list)
        if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
            pairs.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    return pairs;
}
