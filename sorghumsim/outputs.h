#pragma once
// The output files OUT1.SG (growth stages and yield), OUT2.SG (daily growth),
// OUT3.SG (daily water balance), OUT4.SG (daily nitrogen) and OUT5.SG
// (season summary).
//
// Readers find the values by column: the head line of the planting date and
// the growth-stage rows are laid out by cropfiles/layouts.h (outputs). The
// biomass (g/m2, a whole number; / 100 = t/ha) is right-aligned after two
// blanks, so the columns of the biomass with the blank before them hold just
// that number too. OUT1.SG to OUT4.SG carry both lines; OUT5.SG is a
// free-form summary.

#include "model.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace sorghumsim {

// One growth-stage row: date, day of year, stage name, biomass, LAI, days
// after planting, degree-days since planting.
std::string stageRow(const StageResult &s);

// Bit i of an output set: OUT(i+1).SG.
constexpr unsigned kAllOutputs = 0x1F;

// The five files' lines (without line ends), in OUT1..OUT5 order. OUT1.SG and
// OUT5.SG are always made; a daily file (OUT2-OUT4) outside `wanted` is left
// empty, for callers that read only the stages and the summary.
std::vector<std::vector<std::string>> buildOutputs(const ModelInputs &in, const SeasonResult &r,
                                                   unsigned wanted = kAllOutputs);

// The bytes of one output file: every line ended by CR LF.
std::string fileBytes(const std::vector<std::string> &lines);

// Writes OUT1.SG ... OUT5.SG (`files`, the bytes of each) into `dir`: each to a new temporary file
// created exclusively under an unpredictable name (".OUTn.SG.xxxxxx", never through a link), then
// all renamed once every one is complete. On failure nothing named OUTn.SG is left and
// std::runtime_error says which file failed and why.
void writeOutputs(const std::string &dir, const std::vector<std::string> &files);

// Removes OUT1.SG ... OUT5.SG of earlier runs and the temporary outputs
// (".OUTn.SG.*") a killed run left (any case of the names; a link is removed,
// not followed).
void removeOldOutputs(const std::string &dir);

} // namespace sorghumsim
