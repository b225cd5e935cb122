#include "engine/core/safe_io.h"

#include "engine/core/utf8.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

std::optional<std::string> readRegularFile(const std::string& path, size_t maxBytes,
                                           std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the check below refuses it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("is not a regular file");
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail("is larger than " + std::to_string(maxBytes) + " bytes");
    }
    std::string out;
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) { // read to the end, but never past the limit (a file that grows meanwhile)
        if (got == out.size()) {
            if (out.size() >= maxBytes + 1) break;
            out.resize(std::min(maxBytes + 1, out.size() + 4096));
        }
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return fail(std::strerror(errno));
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) return fail("is larger than " + std::to_string(maxBytes) + " bytes");
    out.resize(got);
    return out;
}

std::string printable(std::string_view text, size_t maxBytes) {
    std::string out;
    size_t i = 0;
    while (i < text.size() && i < maxBytes) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = utf8CharLength(text.substr(i));
        if (n == 0 || c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    if (i < text.size()) out += "... (" + std::to_string(text.size() - i) + " more bytes)";
    return out;
}

bool isWebUrl(std::string_view url) {
    auto startsNoCase = [&](std::string_view p) {
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    size_t host;
    if (startsNoCase("http://"))
        host = 7;
    else if (startsNoCase("https://"))
        host = 8;
    else
        return false;
    if (host >= url.size() || url[host] == '/' || url[host] == ':') return false;
    if (!isValidUtf8(url)) return false;
    for (char ch : url)
        if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7F) return false;
    return true;
}

} // namespace eng
