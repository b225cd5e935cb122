#include "extras/Feed.h"

#include <pugixml.hpp>

std::vector<FeedEntry> readFeed(const std::string& xml, const std::string& category) {
    std::vector<FeedEntry> out;
    if (xml.size() > kMaxFeedBytes) return out;
    pugi::xml_document doc;
    unsigned options = pugi::parse_default & ~pugi::parse_doctype;
    if (!doc.load_buffer(xml.data(), xml.size(), options)) return out;
    pugi::xml_node root = doc.document_element();
    for (pugi::xml_node cat : root.children(category.c_str()))
        for (pugi::xml_node data : cat.children("data"))
            out.push_back({data.child("game_name").text().as_string(),
                           data.child("icon").text().as_string(),
                           data.child("goole_play_link").text().as_string(),
                           data.child("id").text().as_string()});
    return out;
}
