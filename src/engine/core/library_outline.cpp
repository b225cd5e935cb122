#include "engine/core/library_outline.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace eng {

bool outlineDocument(std::string_view t, FileOutline* out) {
    std::vector<std::string_view>* const defines = &out->defines;
    auto* const places = &out->places;
    auto* const ownArt = &out->ownArt;
    enum class In : uint8_t { Object, Array };
    // Each open object or array, and whether it is the value of "layers".
    struct Open {
        In in;
        bool layers;
    };
    std::vector<Open> stack;
    bool expectKey = false, inSymbols = false;
    std::string_view lastKey;
    const char* const text = t.data();
    size_t i = 0, n = t.size();
    // The string that starts at i, without its quotes; `escaped` tells whether it holds one.
    auto readString = [&](std::string_view* str, bool* escaped) {
        size_t end = ++i;
        *escaped = false;
        for (;;) {
            const void* stop = std::memchr(text + end, '"', n - end);
            if (!stop) return false;
            const size_t quote = size_t(static_cast<const char*>(stop) - text);
            const void* slash = std::memchr(text + end, '\\', quote - end);
            if (!slash) {
                end = quote;
                break;
            }
            *escaped = true;
            end = size_t(static_cast<const char*>(slash) - text) + 2; // past the escaped byte
            if (end > n) return false;
        }
        *str = std::string_view(text + i, end - i);
        i = end + 1;
        return true;
    };
    // Inside a span: {"symbols": {name: {"layers": [[ here ]]}}}, under a symbol's name.
    auto inSpan = [&] {
        return stack.size() == 6 && stack[3].in == In::Array && stack[3].layers &&
               stack[4].in == In::Array && stack[5].in == In::Object && !defines->empty();
    };
    while (i < n) {
        char ch = text[i];
        if (ch == '{' || ch == '[') {
            const bool value = !stack.empty() && stack.back().in == In::Object;
            if (value && expectKey) return false; // a value where a name should be
            stack.push_back({ch == '{' ? In::Object : In::Array, value && lastKey == "layers"});
            expectKey = ch == '{';
            ++i;
        } else if (ch == '}' || ch == ']') {
            if (stack.empty() || (ch == '}') != (stack.back().in == In::Object)) return false;
            stack.pop_back();
            expectKey = false;
            ++i;
        } else if (ch == ',') {
            expectKey = !stack.empty() && stack.back().in == In::Object;
            ++i;
        } else if (ch == '"') {
            std::string_view s;
            bool escaped = false;
            if (!readString(&s, &escaped)) return false;
            if (expectKey) {
                if (escaped) return false; // a key the parser may read as another
                lastKey = s;
                expectKey = false;
                if (stack.size() == 1) {
                    if (s != "symbols") return false; // root, sounds: parsed now
                    inSymbols = true;
                } else if (stack.size() == 2) {
                    defines->emplace_back(s);
                } else if ((s == "shape" || s == "text") && inSpan()) {
                    if (ownArt->empty() || ownArt->back().first.data() != defines->back().data())
                        ownArt->emplace_back(defines->back(), 0);
                    ++ownArt->back().second;
                }
            } else if (lastKey == "symbol" && inSpan()) {
                if (escaped) return false; // a name the parser may read as another
                places->emplace_back(defines->back(), s);
            }
        } else {
            ++i;
        }
    }
    if (!stack.empty() || !inSymbols) return false;
    // By name, each symbol once: its spans with art of their own summed.
    std::sort(ownArt->begin(), ownArt->end());
    size_t kept = 0;
    for (size_t k = 0; k < ownArt->size(); ++k) {
        if (kept && (*ownArt)[kept - 1].first == (*ownArt)[k].first)
            (*ownArt)[kept - 1].second += (*ownArt)[k].second;
        else
            (*ownArt)[kept++] = (*ownArt)[k];
    }
    ownArt->resize(kept);
    return true;
}

} // namespace eng
