#include "settings.h"

// The one shared Settings, changeable by callers, built on first call.
Settings& settings() {
    static Settings s;
    return s;
}
