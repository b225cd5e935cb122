// The promotion server's feed of more games: its XML text to the games of one category.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Each field as its element's text. The title is shown, so it is mended into valid UTF-8; the
// addresses and the id are kept as they came, to be judged where they are used.
struct FeedEntry {
    std::string name, icon, link, id;
};

constexpr size_t kMaxFeedBytes = 2u << 20; // a longer feed is refused whole

// The `data` entries of every `category` element under the document's root, in order. Plain
// elements and text only: a document type is refused and no entity beyond XML's own five is
// expanded. Empty when the text is longer than kMaxFeedBytes or is not XML.
std::vector<FeedEntry> readFeed(const std::string& xml, const std::string& category);

// The game's number on the promotion server that an `id` text gives: a whole decimal number
// from 0 to 2^63 - 1, white space around it allowed, no sign; nothing for any other text.
std::optional<uint64_t> readGameId(std::string_view text);
