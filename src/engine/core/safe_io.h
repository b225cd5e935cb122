// Outside input and the files the game writes, without trusting either: files are read only
// when they are regular files of a bounded size (never a device, a FIFO or a folder), files of
// a folder only from inside it, files are written only as new files renamed into place (never
// through a link), and text from files, scripts or servers is escaped and cut before it goes
// into a message.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The whole file when `path` names a regular file of at most `maxBytes` bytes; otherwise
// nothing, with the reason in `*error` (when given), for example "is not a regular file".
std::optional<std::string> readRegularFile(const std::string& path, size_t maxBytes,
                                           std::string* error = nullptr);

// The same, read into the front of `*buffer` (which keeps its storage from one read to the
// next, and grows when a file needs more): a view of the bytes read, valid until the buffer is
// changed.
std::optional<std::string_view> readRegularFileInto(const std::string& path, size_t maxBytes,
                                                    std::string* buffer,
                                                    std::string* error = nullptr);

// A file held open: it reads as the file that was opened even when another file is renamed
// over its name or the name is removed (only the same file written over reads otherwise). Its
// descriptor is closed when it goes, or by close().
class OpenFile {
  public:
    OpenFile() = default;
    explicit OpenFile(int fd) : fd_(fd) {}
    OpenFile(OpenFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { close(); }
    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; } // -1 when not open; stays this object's to close
    void close();
    // Its first `size` bytes, or fewer when it has been cut short since; nothing when it cannot
    // be read (or is not open), with the reason in `*error` (when given).
    std::optional<std::string> readFromStart(size_t size, std::string* error = nullptr) const;

  private:
    int fd_ = -1;
};

// readRegularFileInto, which also hands the file it read, still open, to `*kept`.
std::optional<std::string_view> readRegularFileInto(const std::string& path, size_t maxBytes,
                                                    std::string* buffer, OpenFile* kept,
                                                    std::string* error = nullptr);

// The file `relative` names inside `folder` ("" is the working folder), read as readRegularFile
// reads, but only from inside the folder: an absolute name, a ".." part, or a link that leads
// out of the folder is refused (with the reason in `*error`) and nothing is opened.
std::optional<std::string> readFileInside(const std::string& folder, const std::string& relative,
                                          size_t maxBytes, std::string* error = nullptr);
// The same file open for reading, for a caller that streams it (the caller closes it); -1 when
// refused or unreadable.
int openFileInside(const std::string& folder, const std::string& relative, size_t maxBytes,
                   std::string* error = nullptr);

// Makes `bytes` the whole of the file `path` without ever writing through a link or into a
// file that is already there: they go into a new file of a unique name in the same folder
// (created exclusively, links not followed, with `mode` less the umask), are synced, and the
// new file is renamed over `path` (a link at `path` is replaced, never followed). On failure
// the file at `path` is as it was, the new file is removed, and the reason is in `*error`.
bool writeFileReplacing(const std::string& path, std::string_view bytes, unsigned mode = 0600,
                        std::string* error = nullptr);

// Removes the file `path` (a link there is removed, never followed); a file that is not there
// is no failure. Otherwise as writeFileReplacing: the reason in `*error` when it fails.
bool removeFile(const std::string& path, std::string* error = nullptr);

// `text` fit for a one-line message: control bytes and bytes that are not valid UTF-8 become
// \xNN, and text longer than `maxBytes` is cut, with the count of bytes left out.
std::string printable(std::string_view text, size_t maxBytes = 120);

// Whether `url` may be handed to a browser or a web view: an http or https address with a
// host, valid UTF-8 throughout, and no control bytes or spaces.
bool isWebUrl(std::string_view url);

} // namespace eng
