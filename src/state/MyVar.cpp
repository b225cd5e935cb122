/*
 * Finds progress flags by name in a table built from MYVAR_FLAGS, so a flag added to that list is
 * looked up and reset without a change here.
 */
#include "MyVar.h"

void MyVar::resetch() {
    for (auto& f : flags())
        *f.value = false;
    IsClick = false;
    placed.clear();
}

bool* MyVar::flag(std::string_view name) {
    for (auto& f : flags())
        if (name == f.name) return f.value;
    return nullptr;
}

bool MyVar::isSet(const char* name) {
    bool* f = name ? flag(name) : nullptr;
    return f && *f;
}

bool& MyVar::at(std::string_view name) {
    static bool scratch = false;
    bool* f = flag(name);
    // Cleared on every miss, so a value written under one unknown name does not show up under the
    // next.
    return f ? *f : (scratch = false, scratch);
}

const std::vector<MyVar::FlagRef>& MyVar::flags() {
#define MYVAR_REF(name) {#name, &MyVar::name},
    static const std::vector<FlagRef> all = {MYVAR_FLAGS(MYVAR_REF)};
#undef MYVAR_REF
    return all;
}
