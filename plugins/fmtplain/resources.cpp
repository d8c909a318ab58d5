// resources.cpp - the texts fmtplain carries in its own language: the
// compiled tables of the Linux build and the source of the Windows build's
// resource script (tools/mkrc.cpp), so the two cannot drift.
#include "fmtplain/resources.h"

namespace fmtplain {

namespace {

const UXStringResource kStrings[] = {
    {kTextName, "Text"},
    {kTabName, "Tab-separated text"},
    {kDialogTitle, "Choose Export File"},
    {kTextFilter, "Text (*.txt)"},
    {kTabFilter, "Tab-separated (*.ttx)"},
};
} // namespace

const UXResourceTables kOwnResources = {kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0};

} // namespace fmtplain
