// The promotion server's feed of more games: its XML text to the games of one category.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct FeedEntry {
    std::string name, icon, link, id;
};

constexpr size_t kMaxFeedBytes = 2u << 20; // a longer feed is refused whole

// The `data` entries of every `category` element under the document's root, in order. Plain
// elements and text only: a document type is refused and no entity beyond XML's own five is
// expanded. Empty when the text is longer than kMaxFeedBytes or is not XML.
std::vector<FeedEntry> readFeed(const std::string& xml, const std::string& category);
