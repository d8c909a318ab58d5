// exports.cpp - the UXF functions and resources of fmtinterchange.
//
// One format, "Data Interchange Format (DIF)" ("*.dif"); every format index
// gets it. A null layout is refused at UXFInitExportFormat; no error texts.
#include <cstdlib>

#include "core/number_date.h"
#include "core/plugin_exports.h"
#include "core/resources.h"
#include "core/startup.h"
#include "fmtinterchange/dif_formatter.h"

namespace fmtinterchange {

extern const UXResourceTables kOwnResources;

namespace {

const ux::TextSpec kTexts[] = {{kName}, {kDialogTitle}, {kFilter}};

ux::PluginStartup gStartup("lngxch", &kOwnResources, kTexts);

constexpr ux::FormatSpec kFormats[] = {
    {.nameText = kName,
     .filterText = kFilter,
     .pattern = "*.dif",
     .create = &ux::makeFormatter<DifFormatter>},
};

void freeOptions(std::uint32_t, void *blob) {
    std::free(blob);
}

constexpr ux::FormatPluginDescriptor kPlugin = {
    .startup = &gStartup,
    .titleText = kDialogTitle,
    .formats = kFormats,
    .freeOptions = &freeOptions,
    .layoutRequired = true,
};

} // namespace

const ux::PluginStartup &startup() {
    return gStartup;
}

} // namespace fmtinterchange

UX_FORMAT_PLUGIN_EXPORTS(fmtinterchange::kPlugin)
