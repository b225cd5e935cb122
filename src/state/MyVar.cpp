#include "MyVar.h"

void MyVar::resetch() {
    for (auto& f : flags())
        *f.value = false;
    IsClick = false;
}

const std::vector<MyVar::FlagRef>& MyVar::flags() {
#define MYVAR_REF(name) {#name, &MyVar::name},
    static const std::vector<FlagRef> all = {MYVAR_FLAGS(MYVAR_REF)};
#undef MYVAR_REF
    return all;
}
