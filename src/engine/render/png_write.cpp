// PNG files of cairo surfaces, written as the game writes every file.
#include "engine/render/render.h"

#include "engine/core/safe_io.h"

namespace eng {

// `error` must point to a string, as a failed encoding writes the reason through it unchecked.
bool writeSurfacePng(cairo_surface_t* surface, const std::string& path, unsigned mode,
                     std::string* error) {
    std::string bytes;
    auto append = [](void* into, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(into)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    // The whole PNG is gathered in memory before the file is touched, so a failed encoding returns
    // without writing anything to `path`.
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, append, &bytes);
    if (status != CAIRO_STATUS_SUCCESS) {
        *error = cairo_status_to_string(status);
        return false;
    }
    return writeFileReplacing(path, bytes, mode, error);
}

} // namespace eng
