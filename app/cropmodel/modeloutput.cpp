#include "cropmodel/modeloutput.h"

#include "base/numbers.h"
#include "base/textfiles.h"
#include "cropmodel/filelayout.h"

namespace zarn::cropmodel {

namespace {

namespace o = cropfiles::outputs;

const QString kMaturity = layoutText(o::kMaturity);
const QString kPlanting = layoutText(o::kPlantingLabel);
// The columns where a stage name or a label is looked for.
constexpr int kFirstColumn = 10;
constexpr int kLastColumn = 20;

// Where the values stand from the stage name or the label.
constexpr int kBiomassOffset =
    cropfiles::start(o::kStageRow, o::StageBiomass) - cropfiles::start(o::kStageRow, o::StageName);
constexpr int kBiomassWidth = o::kStageRow[o::StageBiomass].width;
constexpr int kDateWidth = o::kStageRow[o::StageDate].width;
constexpr int kSowingOffset =
    cropfiles::start(o::kLabelled, o::Value) - cropfiles::start(o::kLabelled, o::Label);
constexpr int kSowingWidth = o::kLabelled[o::Value].width;

} // namespace

ModelOutput ScanModelOutputLines(const QStringList &lines) {
    ModelOutput out;
    out.lines = lines;
    for (const QString &line : lines) {
        for (int c = kFirstColumn; c <= kLastColumn; ++c) {
            if (column(line, c, int(kMaturity.size())) == kMaturity) {
                out.maturityFound = true;
                // the biomass with the blank column before it
                out.yield =
                    LeadingNumber(column(line, c + kBiomassOffset - 1, kBiomassWidth + 1)) / 100.0;
                out.maturityDate =
                    column(line, cropfiles::start(o::kStageRow, o::StageDate), kDateWidth);
            }
            if (column(line, c, int(kPlanting.size())) == kPlanting) {
                out.sowingFound = true;
                out.sowingDate = column(line, c + kSowingOffset, kSowingWidth);
            }
        }
    }
    return out;
}

ModelOutput ScanModelOutput(const QString &ceresDir, const QString &fileName) {
    return ScanModelOutputLines(
        readLines(ceresDir, fileName, QStringLiteral("reading the crop model output")));
}

double CalculationYieldFromLines(const QStringList &lines) {
    for (const QString &line : lines)
        for (int c = kFirstColumn; c <= kLastColumn; ++c)
            if (column(line, c, int(kMaturity.size())) == kMaturity)
                // the biomass and the column after it
                return LeadingNumber(column(line, c + kBiomassOffset, kBiomassWidth + 1));
    return 0;
}

double ReadCalculationYield(const QString &ceresDir) {
    return CalculationYieldFromLines(readLines(ceresDir, QStringLiteral("OUT1.SG"),
                                               QStringLiteral("reading the crop model output")));
}

} // namespace zarn::cropmodel
