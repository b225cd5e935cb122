#include "engine/core/safe_io.h"

#include "engine/core/utf8.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A web page's files are in its memory; the page's script copies a file written into one of
// the folders it keeps in the page's storage (the player's preference folder) there too.
// clang-format off
EM_JS(void, keepInPageStorage, (const char* path), {
    var storage = Module["pageStorage"];
    if (storage) storage["written"](UTF8ToString(path));
});
// clang-format on
#endif

namespace eng {

namespace {

std::string tooLarge(size_t maxBytes) {
    return "is larger than " + std::to_string(maxBytes) + " bytes";
}

// `path` open for reading when it is a regular file of at most `maxBytes` bytes; -1 otherwise.
int openRegular(const std::string& path, size_t maxBytes, int flags, std::string* why) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the check below refuses it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
    if (fd < 0) {
        *why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *why = "is not a regular file";
        return -1;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        *why = tooLarge(maxBytes);
        return -1;
    }
    return fd;
}

// Reads `fd` to its end into the front of `*buffer`, never past `maxBytes` (a file that grows
// meanwhile); returns how many bytes it read. The buffer only ever grows, so one
// buffer read into again and again is allocated and filled with zeros only as often as a file is
// larger than all before it.
std::optional<size_t> readAllInto(int fd, size_t maxBytes, std::string* buffer, std::string* why) {
    struct stat st {};
    std::string& out = *buffer;
    // One byte beyond the size it has now, so that the read that finds its end needs no larger
    // buffer (and no copy of what was read); a file that grows meanwhile is still read whole.
    if (::fstat(fd, &st) == 0) {
        const size_t want =
            std::min(maxBytes, static_cast<size_t>(std::max<off_t>(st.st_size, 0))) + 1;
        if (out.size() < want) out.resize(want);
    }
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (out.size() >= maxBytes + 1) break;
            out.resize(std::min(maxBytes + 1, out.size() + 4096));
        }
        ssize_t n = ::read(fd, out.data() + got, std::min(out.size(), maxBytes + 1) - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
        if (got > maxBytes) break;
    }
    if (got > maxBytes) {
        *why = tooLarge(maxBytes);
        return std::nullopt;
    }
    return got;
}

// As readAllInto, into a string of its own, and closes `fd`.
std::optional<std::string> readAllOf(int fd, size_t maxBytes, std::string* why) {
    std::string out;
    auto got = readAllInto(fd, maxBytes, &out, why);
    ::close(fd);
    if (!got) return std::nullopt;
    out.resize(*got);
    return out;
}

// The real path of `relative` inside `folder`, or nothing with the reason.
std::optional<std::string> resolveInside(const std::string& folder, const std::string& relative,
                                         std::string* why) {
    namespace fs = std::filesystem;
    const std::string base = folder.empty() ? "." : folder;
    const fs::path rel(relative);
    if (relative.empty()) {
        *why = "names no file";
        return std::nullopt;
    }
    if (rel.is_absolute()) {
        *why = "is an absolute path, not a file inside " + base;
        return std::nullopt;
    }
    for (const fs::path& part : rel)
        if (part == "..") {
            *why = "goes out of " + base + " through \"..\"";
            return std::nullopt;
        }
    auto real = [&](const std::string& p) -> std::optional<std::string> {
        char* r = ::realpath(p.c_str(), nullptr);
        if (!r) {
            *why = std::strerror(errno);
            return std::nullopt;
        }
        std::string out = r;
        std::free(r);
        return out;
    };
    auto realBase = real(base);
    if (!realBase) return std::nullopt;
    auto realFile = real((fs::path(base) / rel).string());
    if (!realFile) return std::nullopt;
    std::string prefix = *realBase;
    if (prefix.back() != '/') prefix += '/';
    if (*realFile != *realBase && realFile->compare(0, prefix.size(), prefix) != 0) {
        *why = "is a link that leads out of " + base;
        return std::nullopt;
    }
    return realFile;
}

} // namespace

std::optional<std::string> readRegularFile(const std::string& path, size_t maxBytes,
                                           std::string* error) {
    std::string why;
    int fd = openRegular(path, maxBytes, 0, &why);
    std::optional<std::string> out;
    if (fd >= 0) out = readAllOf(fd, maxBytes, &why);
    if (!out && error) *error = why;
    return out;
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void OpenFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::optional<std::string> OpenFile::readFromStart(size_t size, std::string* error) const {
    if (fd_ < 0) {
        if (error) *error = "is not open";
        return std::nullopt;
    }
    std::string out(size, '\0');
    size_t got = 0;
    while (got < size) { // at its offsets, so the descriptor's own position does not matter
        ssize_t n = ::pread(fd_, out.data() + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break; // cut short since it was opened
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return out;
}

std::optional<std::string_view> readRegularFileInto(const std::string& path, size_t maxBytes,
                                                    std::string* buffer, OpenFile* kept,
                                                    std::string* error) {
    std::string why;
    OpenFile file(openRegular(path, maxBytes, 0, &why));
    std::optional<size_t> got;
    if (file.isOpen()) got = readAllInto(file.descriptor(), maxBytes, buffer, &why);
    if (!got) {
        if (error) *error = why;
        return std::nullopt;
    }
    if (kept) *kept = std::move(file);
    return std::string_view(buffer->data(), *got);
}

std::optional<std::string_view> readRegularFileInto(const std::string& path, size_t maxBytes,
                                                    std::string* buffer, std::string* error) {
    return readRegularFileInto(path, maxBytes, buffer, nullptr, error);
}

int openFileInside(const std::string& folder, const std::string& relative, size_t maxBytes,
                   std::string* error) {
    std::string why;
    int fd = -1;
    // The resolved path holds no link; O_NOFOLLOW keeps its last part from becoming one.
    if (auto real = resolveInside(folder, relative, &why))
        fd = openRegular(*real, maxBytes, O_NOFOLLOW, &why);
    if (fd < 0 && error) *error = why;
    return fd;
}

std::optional<std::string> readFileInside(const std::string& folder, const std::string& relative,
                                          size_t maxBytes, std::string* error) {
    std::string why;
    int fd = openFileInside(folder, relative, maxBytes, &why);
    std::optional<std::string> out;
    if (fd >= 0) out = readAllOf(fd, maxBytes, &why);
    if (!out && error) *error = why;
    return out;
}

bool writeFileReplacing(const std::string& path, std::string_view bytes, unsigned mode,
                        std::string* error) {
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const fs::path target(path);
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") return fail("names no file");
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    // A name no earlier write left behind: one that exists (a file of a crash, a link placed
    // there) is never opened, the next name is tried.
    static std::atomic<unsigned> serial{0};
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.%lx.tmp", static_cast<long>(::getpid()),
                      serial.fetch_add(1), static_cast<unsigned long>(now.tv_nsec));
        tmp = (folder / ("." + name + suffix)).string();
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    static_cast<mode_t>(mode));
        if (fd < 0 && (errno != EEXIST || attempt == 99))
            return fail(std::string("cannot create a file in ") + folder.string() + ": " +
                        std::strerror(errno));
    }
    auto abandon = [&](const char* what) {
        const std::string why = std::string(what) + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return fail(why);
    };
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return abandon("cannot write");
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return abandon("cannot sync");
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon("cannot write");
    if (::rename(tmp.c_str(), path.c_str()) != 0) return abandon("cannot replace the file");
    // The rename itself lasts once the folder is synced too (where the folder can be).
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#ifdef __EMSCRIPTEN__
    keepInPageStorage(path.c_str());
#endif
    return true;
}

bool removeFile(const std::string& path, std::string* error) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        if (error) *error = std::string("cannot remove the file: ") + std::strerror(errno);
        return false;
    }
#ifdef __EMSCRIPTEN__
    keepInPageStorage(path.c_str()); // the page's storage forgets it too
#endif
    return true;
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
