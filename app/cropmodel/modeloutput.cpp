#include "cropmodel/modeloutput.h"

#include "base/messages.h"
#include "base/numbers.h"
#include "base/textfiles.h"
#include "cropmodel/filelayout.h"

#include <QRegularExpression>
#include <cmath>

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

QString ImplausibleBiomassReason(double tonnesPerHectare) {
    if (!std::isfinite(tonnesPerHectare))
        return QStringLiteral("The model gave a biomass at maturity that is not a finite number.");
    if (tonnesPerHectare < 0)
        return QStringLiteral("The model gave a negative biomass at maturity (%1 t/ha).")
            .arg(PlainDecimal(tonnesPerHectare));
    if (tonnesPerHectare > kMaxSeasonBiomass)
        return QStringLiteral("The model gave a biomass at maturity of %1 t/ha, beyond the %2 "
                              "t/ha any crop can grow in a season.")
            .arg(QString::number(tonnesPerHectare, 'g', 6))
            .arg(kMaxSeasonBiomass);
    return QString();
}

SeasonOutputCheck CheckSeasonOutput(const QStringList &lines) {
    SeasonOutputCheck check;
    for (const QString &line : lines) {
        for (int c = kFirstColumn; c <= kLastColumn; ++c) {
            if (column(line, c, int(kMaturity.size())) != kMaturity)
                continue;
            check.reachedMaturity = true;
            // The biomass field as the layout places it, wholly a number.
            static const QRegularExpression number(
                QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
            const QString text = column(line, c + kBiomassOffset, kBiomassWidth).trimmed();
            if (!number.match(text).hasMatch()) {
                check.reason =
                    QStringLiteral("The model's biomass at maturity \"%1\" is not a number.")
                        .arg(printable(text));
                return check;
            }
            const double biomass = text.toDouble() / 100.0;
            check.reason = ImplausibleBiomassReason(biomass);
            if (check.reason.isEmpty()) {
                check.simulated = true;
                check.biomass = biomass;
            }
            return check;
        }
    }
    check.reason = QStringLiteral("The crop did not reach physiological maturity.");
    return check;
}

double ReadCalculationYield(const QString &ceresDir) {
    return CalculationYieldFromLines(readLines(ceresDir, QStringLiteral("OUT1.SG"),
                                               QStringLiteral("reading the crop model output")));
}

} // namespace zarn::cropmodel
