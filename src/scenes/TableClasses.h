// A family of look-alike authored classes is one C++ type driven by a table: each row names
// its class, and the library builds that class as the type with its row.
#pragma once

#include "engine/core/assets.h"

#include <memory>
#include <span>

template <class Type, class Row> void registerRows(std::span<const Row> rows) {
    for (const Row& row : rows)
        eng::registerClass(row.cls, [&row] { return std::make_shared<Type>(row); });
}
