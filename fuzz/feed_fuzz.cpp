// The more-games feed as the promotion server could send it: any bytes, read for each of the
// four categories; every entry then goes where the list sends it (a web address check, the
// title as shown text).
#include "engine/core/safe_io.h"
#include "extras/Feed.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string xml(reinterpret_cast<const char*>(data), size);
    for (const char* category : {"Escape_Game", "Dress_up_Game", "Kissing_Game", "Hidden_Objects"})
        for (const FeedEntry& e : readFeed(xml, category)) {
            eng::isWebUrl(e.icon);
            eng::isWebUrl(e.link);
            eng::printable(e.name, 200);
        }
    return 0;
}
