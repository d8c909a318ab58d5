// exports.cpp - the UXF functions of fmtplain.
//
// Formats: 0 "Text" (TextStyleFormatter, "*.txt") and 1 "Tab-separated text"
// (TabSeparatedFormatter, "*.ttx"); any index other than 0 gives the
// tab-separated formatter (past the table: its last row). No options, no dialogs. The layout is
// checked when a job starts, and UXFGetPageN answers 0 for a null instance.
#include "core/plugin_exports.h"
#include "core/resources.h"
#include "core/startup.h"
#include "fmtplain/resources.h"
#include "fmtplain/text_formatter.h"

namespace {

using namespace fmtplain;

const ux::TextSpec kTexts[] = {
    {kTextName}, {kTabName}, {kDialogTitle}, {kTextFilter}, {kTabFilter}};

ux::PluginStartup gStartup("lngpln", &kOwnResources, kTexts);

constexpr ux::FormatSpec kFormats[] = {
    {.nameText = kTextName,
     .filterText = kTextFilter,
     .pattern = "*.txt",
     .create = &ux::makeFormatter<TextStyleFormatter>},
    {.nameText = kTabName,
     .filterText = kTabFilter,
     .pattern = "*.ttx",
     .create = &ux::makeFormatter<TabSeparatedFormatter>},
};

constexpr ux::FormatPluginDescriptor kPlugin = {
    .startup = &gStartup,
    .titleText = kDialogTitle,
    .formats = kFormats,
    .nullInstancePages = 0,
};

} // namespace

UX_FORMAT_PLUGIN_EXPORTS(kPlugin)
