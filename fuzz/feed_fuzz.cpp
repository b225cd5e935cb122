// The more-games feed as the promotion server could send it: any bytes, read for each of the
// four categories; every entry then goes where the list sends it (a web address check, the
// title as shown text, the id read as the number the click report sends).
#include "engine/core/safe_io.h"
#include "engine/core/utf8.h"
#include "extras/Feed.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string xml(reinterpret_cast<const char*>(data), size);
    for (const char* category : {"Escape_Game", "Dress_up_Game", "Kissing_Game", "Hidden_Objects"})
        for (const FeedEntry& e : readFeed(xml, category)) {
            eng::isWebUrl(e.icon);
            eng::isWebUrl(e.link);
            eng::printable(e.name, 200);
            if (!eng::isValidUtf8(e.name)) std::abort(); // the title is shown as it is
            if (readGameId(e.id).value_or(0) > uint64_t(INT64_MAX)) std::abort();
        }
    return 0;
}
