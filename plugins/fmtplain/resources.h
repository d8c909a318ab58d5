// resources.h - the numbers of fmtplain's texts and its own resource tables.
#ifndef FMTPLAIN_RESOURCES_H
#define FMTPLAIN_RESOURCES_H

#include <cstdint>

#include "core/resources.h"

namespace fmtplain {

enum : std::uint32_t {
    kTextName = 1000,
    kTabName = 1001,
    kDialogTitle = 1002,
    kTextFilter = 1003,
    kTabFilter = 1004,
};

extern const UXResourceTables kOwnResources;

} // namespace fmtplain

#endif // FMTPLAIN_RESOURCES_H
