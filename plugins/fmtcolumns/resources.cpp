// resources.cpp - the texts and dialogs fmtcolumns carries in its own
// language: the compiled tables of the Linux build and the source of the
// Windows build's resource script (tools/mkrc.cpp), so the two cannot drift.
#include "core/resources.h"
#include "core/number_date.h"
#include "fmtcolumns/columns_formatter.h"

namespace fmtcolumns {

namespace {

const UXStringResource kStrings[] = {
    {kName, "Record style (columns of values)"},
    {kDialogTitle, "Choose Export File"},
    {kFilter, "Record style (*.rec)"},
    {kErrorCaption, "Error"},
    {kGeneralError, "Error in \"Record Export Format DLL\"."},
    {kWidthError, "Could not get avg char width"},
    {kWriteBlanks, "writeBlanks"},
};
const UXDialogResource kDialogs[] = {ux::kFmtOptDlg};
} // namespace

extern const UXResourceTables kOwnResources; // the plug-in's, found by exports.cpp
const UXResourceTables kOwnResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kDialogs,
                                        sizeof kDialogs / sizeof kDialogs[0]};

} // namespace fmtcolumns
