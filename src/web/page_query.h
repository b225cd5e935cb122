// The page's address as settings come in it: the pairs of its query string.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Each key and value of the page's query string (`?probe-url=...&video-id=...`), in order,
// decoded by the browser (percent escapes, "+" for a space).
std::vector<std::pair<std::string, std::string>> pageQuery();
