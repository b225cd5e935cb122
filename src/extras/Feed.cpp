/*
 * Reads the promotion feed's XML into entries and an entry's id text into a number, refusing an id
 * that is not all digits or would overflow.
 */
#include "extras/Feed.h"

#include "engine/core/utf8.h"

#include <pugixml.hpp>

std::vector<FeedEntry> readFeed(const std::string& xml, const std::string& category) {
    std::vector<FeedEntry> out;
    if (xml.size() > kMaxFeedBytes) return out;
    pugi::xml_document doc;
    unsigned options = pugi::parse_default & ~pugi::parse_doctype;
    if (!doc.load_buffer(xml.data(), xml.size(), options)) return out;
    pugi::xml_node root = doc.document_element();
    // A missing child reads as empty text in pugixml, so an incomplete entry is still listed, with
    // that field empty.
    for (pugi::xml_node cat : root.children(category.c_str()))
        for (pugi::xml_node data : cat.children("data"))
            out.push_back({eng::repairUtf8(data.child("game_name").text().as_string()),
                           data.child("icon").text().as_string(),
                           data.child("goole_play_link").text().as_string(),
                           data.child("id").text().as_string()});
    return out;
}

std::optional<uint64_t> readGameId(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    constexpr uint64_t kMax = uint64_t(INT64_MAX);
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t digit = uint64_t(c - '0');
        // Tested before multiplying, so n never overflows: after 922337203685477580 a final 7
        // gives exactly kMax, while an 8 is refused.
        if (n > (kMax - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}
