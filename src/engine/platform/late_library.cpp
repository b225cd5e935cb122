/*
 * Wraps dlopen, dlsym and dlclose, turning the first failure into a one-line problem; in the web
 * build these calls drop out.
 */
#include "engine/platform/late_library.h"

#include "engine/core/safe_io.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace eng {

#ifndef __EMSCRIPTEN__
namespace {
// The loader's own words, on one line.
std::string loaderSays() {
    const char* said = dlerror();
    return printable(said ? said : "unknown reason", 400);
}
} // namespace
#endif

LateLibrary::LateLibrary(const std::string& soname) : soname_(soname) {
#ifndef __EMSCRIPTEN__
    // RTLD_NOW makes unresolved symbols fail here, not at a later call.
    handle_ = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) problem_ = "cannot load " + printable(soname_, 200) + " (" + loaderSays() + ")";
#endif
}

LateLibrary::~LateLibrary() {
#ifndef __EMSCRIPTEN__
    if (handle_ && !kept_) dlclose(handle_);
#endif
}

void* LateLibrary::symbol(const char* name) {
    void* found = nullptr;
#ifndef __EMSCRIPTEN__
    if (handle_) {
        dlerror();
        found = dlsym(handle_, name);
    }
#endif
    // After a failed load, problem_ already holds the loader's reason, so lookups that find
    // nothing leave it alone.
    if (!found && problem_.empty())
        problem_ = printable(soname_, 200) + " has no " + printable(name, 100);
    return found;
}

} // namespace eng
