// resources.cpp - the texts and dialogs fmtinterchange carries in its own
// language: the compiled tables of the Linux build and the source of the
// Windows build's resource script (tools/mkrc.cpp), so the two cannot drift.
#include "core/resources.h"
#include "core/number_date.h"
#include "fmtinterchange/dif_formatter.h"

namespace fmtinterchange {

namespace {

const UXStringResource kStrings[] = {
    {kName, "Data Interchange Format (DIF)"},
    {kDialogTitle, "Choose Export File"},
    {kFilter, "Data Interchange Format (*.dif)"},
};
const UXDialogResource kDialogs[] = {ux::kFmtOptDlg};
} // namespace

extern const UXResourceTables kOwnResources; // the plug-in's, found by exports.cpp
const UXResourceTables kOwnResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kDialogs,
                                        sizeof kDialogs / sizeof kDialogs[0]};

} // namespace fmtinterchange
