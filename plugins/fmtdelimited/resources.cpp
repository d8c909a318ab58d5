// resources.cpp - the texts and dialogs fmtdelimited carries in its own
// language: the compiled tables of the Linux build and the source of the
// Windows build's resource script (tools/mkrc.cpp), so the two cannot drift.
#include "core/resources.h"
#include "core/number_date.h"
#include "fmtdelimited/delimited_formatter.h"

namespace fmtdelimited {

namespace {

// Text 1007, the line-start text, is not among the plug-in's own: it comes
// from a language library or is empty.
const UXStringResource kStrings[] = {
    {kCsvName, "Comma-separated values (CSV)"},
    {kTsvName, "Tab-separated values"},
    {kCharName, "Character-separated values"},
    {kDialogTitle, "Choose Export File"},
    {kCsvFilter, "Comma-separated (*.csv)"},
    {kTsvFilter, "Tab-separated (*.tsv)"},
    {kCharFilter, "Character-separated (*.chr)"},
    {kCommaSeparator, ","},
    {kTabSeparator, "\t"},
    {kQuoteText, "\""},
};

constexpr UXDialogControl kCharSepControls[] = {
    {UXHOST_CONTROL_LABEL, -1, "Separator:", 8, 10, 40, 10},
    {UXHOST_CONTROL_EDIT, 1000, nullptr, 52, 8, 40, 12},
    {UXHOST_CONTROL_LABEL, -1, "Quote:", 8, 28, 40, 10},
    {UXHOST_CONTROL_EDIT, 1001, nullptr, 52, 26, 20, 12},
    {UXHOST_CONTROL_DEFPUSHBUTTON, UXHOST_IDOK, "OK", 116, 8, 46, 14},
    {UXHOST_CONTROL_PUSHBUTTON, UXHOST_IDCANCEL, "Cancel", 116, 26, 46, 14},
};

const UXDialogResource kDialogs[] = {
    {"CharSepOptions", "Character-Separated Values", "Helv", 8, 170, 55, kCharSepControls,
     sizeof kCharSepControls / sizeof kCharSepControls[0]},
    ux::kFmtOptDlg,
};

} // namespace

extern const UXResourceTables kOwnResources; // the plug-in's, found by exports.cpp
const UXResourceTables kOwnResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kDialogs,
                                        sizeof kDialogs / sizeof kDialogs[0]};

} // namespace fmtdelimited
