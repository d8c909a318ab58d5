// exports.cpp - the UXF functions and resources of fmtdelimited.
//
// Formats: 0 "Comma-separated values (CSV)" ("*.csv") and 1 "Tab-separated
// values" ("*.tsv"), both CTSVFormatter; 2 and every higher index
// "Character-separated values" ("*.chr", CharSVFormatter). A null layout is
// refused at UXFInitExportFormat.
#include <new>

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

const ux::FormatSpec kFormats[] = {
    {kCsvName, kCsvFilter, "*.csv"},
    {kTsvName, kTsvFilter, "*.tsv"},
    {kCharName, kCharFilter, "*.chr"},
};

ux::Formatter *create(void *parent, ReportLayout *layout, std::uint32_t index) {
    if (index <= 1)
        return new (std::nothrow) CTSVFormatter(parent, layout, index);
    return new (std::nothrow) CharSVFormatter(parent, layout, index);
}

std::uint32_t hintFor(std::uint32_t index) {
    return index <= 1 ? index : 2;
}

const ux::FormatPluginDescriptor kPlugin = {
    &gStartup, kDialogTitle, kFormats, &create, &hintFor, &freeOptions, true, 1, nullptr,
};

ux::FormatPluginExports gExports(kPlugin);

} // namespace

const ux::PluginStartup &startup() {
    return gStartup;
}

} // namespace fmtdelimited

UX_FORMAT_PLUGIN_EXPORTS(fmtdelimited::gExports)
