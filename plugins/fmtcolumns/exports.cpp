// exports.cpp - the UXF functions and resources of fmtcolumns.
//
// One format, "Record style (columns of values)" ("*.rec"); every format
// index gets it. A null layout is refused at UXFInitExportFormat. The only
// format plug-in with error texts: UXFGetErrorText answers the general error
// text for a null instance.
#include <cstdlib>

#include "core/number_date.h"
#include "core/plugin_exports.h"
#include "core/resources.h"
#include "core/startup.h"
#include "fmtcolumns/columns_formatter.h"

namespace fmtcolumns {

extern const UXResourceTables kOwnResources;

namespace {

// The message texts 1003 to 1006 are loaded when needed.
const ux::TextSpec kTexts[] = {{kName}, {kDialogTitle}, {kFilter}};

ux::PluginStartup gStartup("lngcol", &kOwnResources, kTexts);

constexpr ux::FormatSpec kFormats[] = {
    {.nameText = kName,
     .filterText = kFilter,
     .pattern = "*.rec",
     .create = &ux::makeFormatter<ColumnsFormatter>},
};

void freeOptions(std::uint32_t, void *blob) {
    std::free(blob);
}

char gErrorText[255];
const char *nullInstanceErrorText() {
    gStartup.loadText(kGeneralError, gErrorText, sizeof gErrorText);
    return gErrorText;
}

constexpr ux::FormatPluginDescriptor kPlugin = {
    .startup = &gStartup,
    .titleText = kDialogTitle,
    .formats = kFormats,
    .freeOptions = &freeOptions,
    .layoutRequired = true,
    .nullInstanceErrorText = &nullInstanceErrorText,
};

} // namespace

const ux::PluginStartup &startup() {
    return gStartup;
}

} // namespace fmtcolumns

UX_FORMAT_PLUGIN_EXPORTS(fmtcolumns::kPlugin)
