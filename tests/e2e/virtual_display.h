// An X server of its own for a test (Xvfb on a free display number), whose screen is read
// straight from the framebuffer file Xvfb keeps in XWD form, and xdotool to act on it.
#pragma once

#include "child.h"
#include "engine/core/safe_io.h"

#include <cstdint>
#include <poll.h>

// Pixels as 0xRRGGBB, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

class VirtualDisplay {
  public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() {
        server_.kill();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Starts Xvfb with one screen of `width` x `height` at 24 bits and waits, up to `limit`,
    // for it to tell its display number. The server keeps running as it is when its last
    // client leaves (no reset, in which a client that connects meanwhile is refused).
    bool start(int width, int height, std::chrono::milliseconds limit, std::string* error) {
        char dirTemplate[] = "/tmp/er-xvfb-XXXXXX";
        if (!mkdtemp(dirTemplate)) return fail(error, "cannot make a folder for the screen");
        dir_ = dirTemplate;
        int fds[2];
        if (pipe(fds) != 0) return fail(error, "cannot make a pipe");
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        bool started = server_.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                      std::to_string(width) + "x" + std::to_string(height) + "x24",
                                      "-fbdir", dir_, "-nolisten", "tcp", "-noreset"},
                                     environmentWith({}));
        close(fds[1]);
        std::string number;
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (started && number.find('\n') == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fds[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) break;
            char buf[16];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, size_t(n));
        }
        close(fds[0]);
        if (!started) return fail(error, "cannot start Xvfb (is it installed?)");
        if (number.find('\n') == std::string::npos)
            return fail(error, "Xvfb told no display number: " + server_.err());
        name_ = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    const std::string& name() const { return name_; }

    // The environment for a client of this display.
    std::vector<std::string> clientEnv(std::vector<std::string> add = {}) const {
        add.push_back("DISPLAY=" + name_);
        return environmentWith(add, {"WAYLAND_DISPLAY", "XAUTHORITY"});
    }

    // Runs `xdotool args...`; its output, or nothing when it fails or outlives `limit`.
    std::optional<std::string> xdotool(std::vector<std::string> args,
                                       std::chrono::milliseconds limit) const {
        args.insert(args.begin(), "xdotool");
        auto r = runCommand(args, clientEnv(), limit);
        if (!r || r->status != 0) return std::nullopt;
        return r->out;
    }

    // The part of the screen at (x, y) of `width` x `height`; nothing, with the reason, when
    // the framebuffer cannot be read or the part does not lie on it.
    std::optional<Picture> capture(int x, int y, int width, int height, std::string* error) const {
        auto data = eng::readRegularFile(dir_ + "/Xvfb_screen0", size_t(256) << 20, error);
        if (!data) return std::nullopt;
        const std::string& d = *data;
        auto field = [&](int i) -> uint32_t { // the header's 32-bit fields are big-endian
            size_t at = size_t(i) * 4;
            if (at + 4 > d.size()) return 0;
            return uint32_t((unsigned char)d[at]) << 24 | uint32_t((unsigned char)d[at + 1]) << 16 |
                   uint32_t((unsigned char)d[at + 2]) << 8 | uint32_t((unsigned char)d[at + 3]);
        };
        const uint32_t headerSize = field(0), version = field(1), screenW = field(4),
                       screenH = field(5), byteOrder = field(7), bitsPerPixel = field(11),
                       bytesPerLine = field(12), red = field(14), green = field(15),
                       blue = field(16), colours = field(19);
        if (version != 7 || bitsPerPixel != 32 || red != 0xff0000 || green != 0xff00 ||
            blue != 0xff) {
            *error = "the framebuffer is not 32-bit XWD with 8-bit channels";
            return std::nullopt;
        }
        const size_t pixelsAt = size_t(headerSize) + size_t(colours) * 12;
        if (x < 0 || y < 0 || width < 1 || height < 1 || uint32_t(x + width) > screenW ||
            uint32_t(y + height) > screenH ||
            pixelsAt + size_t(bytesPerLine) * screenH > d.size()) {
            *error = "the part asked for does not lie on the screen";
            return std::nullopt;
        }
        Picture p{width, height, std::vector<uint32_t>(size_t(width) * height)};
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                const unsigned char* b = reinterpret_cast<const unsigned char*>(d.data()) +
                                         pixelsAt + size_t(y + row) * bytesPerLine +
                                         size_t(x + col) * 4;
                uint32_t v = byteOrder == 0 ? uint32_t(b[0]) | uint32_t(b[1]) << 8 |
                                                  uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24
                                            : uint32_t(b[3]) | uint32_t(b[2]) << 8 |
                                                  uint32_t(b[1]) << 16 | uint32_t(b[0]) << 24;
                p.rgb[size_t(row) * width + col] = v & 0xffffff;
            }
        return p;
    }

  private:
    static bool fail(std::string* error, const std::string& why) {
        *error = why;
        return false;
    }

    Child server_;
    std::string dir_, name_;
};
