// exports.cpp - the UXF functions and resources of fmtdelimited.
//
// Formats: 0 "Comma-separated values (CSV)" ("*.csv") and 1 "Tab-separated
// values" ("*.tsv"), both CTSVFormatter; 2 and every higher index (past the
// table: its last row) "Character-separated values" ("*.chr",
// CharSVFormatter). A null layout is refused at UXFInitExportFormat.
#include "core/number_date.h"
#include "core/plugin_exports.h"
#include "core/resources.h"
#include "core/startup.h"
#include "fmtdelimited/delimited_formatter.h"

namespace fmtdelimited {

extern const UXResourceTables kOwnResources;

namespace {

const ux::TextSpec kTexts[] = {
    {kCsvName},
    {kTsvName},
    {kCharName},
    {kDialogTitle},
    {kCsvFilter},
    {kTsvFilter},
    {kCharFilter},
    {kLineStart, ux::kTextBuffer, false},
    {kCommaSeparator, ux::kShortTextBuffer},
    {kTabSeparator, ux::kShortTextBuffer},
    {kQuoteText, ux::kShortTextBuffer},
};

ux::PluginStartup gStartup("lngdlm", &kOwnResources, kTexts);

constexpr ux::FormatSpec kFormats[] = {
    {.nameText = kCsvName,
     .filterText = kCsvFilter,
     .pattern = "*.csv",
     .create = &ux::makeFormatter<CTSVFormatter>},
    {.nameText = kTsvName,
     .filterText = kTsvFilter,
     .pattern = "*.tsv",
     .create = &ux::makeFormatter<CTSVFormatter>},
    {.nameText = kCharName,
     .filterText = kCharFilter,
     .pattern = "*.chr",
     .create = &ux::makeFormatter<CharSVFormatter>},
};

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

} // namespace fmtdelimited

UX_FORMAT_PLUGIN_EXPORTS(fmtdelimited::kPlugin)
