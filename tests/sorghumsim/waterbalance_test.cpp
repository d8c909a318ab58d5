// The stand-in model's water balance holds: on every day of OUT3.SG the soil
// water changes by what came in less what went out, and the water balance by
// stage in OUT1.SG adds up to the season totals of OUT3.SG, which the
// application reads. Checked on the reference situations, which cover sands,
// clays, a shallow soil, rainfed and irrigated crops and seasons that cross
// the new year, so a process that makes or loses water shows on one of them.
#include "modeldir.h"

#include "cropmodel/runs.h"

#include <QDir>
#include <cmath>

using namespace sorghumsim_test;

namespace {

const QString kReferenceCases =
    QStringLiteral(ZARN_TEST_DATA_DIR "/../sorghumsim/reference/cases/");

// Daily OUT3.SG columns after the four of the date.
enum Column {
    Rain = 4,
    Irrigation,
    Runoff,
    Potential,
    Evaporation,
    Transpiration,
    Drainage,
    SoilWater
};

// The part of the irrigation applied that enters the soil, from CROPMAN.sg8.
double irrigationEfficiency(const ModelDir &dir) {
    namespace c = cropfiles::cropman;
    const QString line = dir.lines("CROPMAN.sg8").value(1);
    const int start = cropfiles::start(c::kValues, c::IrrigationEfficiency);
    return line.mid(start - 1, c::kValues[c::IrrigationEfficiency].width).toDouble() / 100.0;
}

} // namespace

TEST(SorghumSimWaterBalance, EveryDayAndEveryStageAddsUp) {
    const QStringList cases = QDir(kReferenceCases).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(cases.size(), 19);
    for (const QString &name : cases) {
        SCOPED_TRACE(name.toStdString());
        ModelDir dir(kReferenceCases + name);
        const ModelRun run = dir.run();
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const double efficiency = irrigationEfficiency(dir);
        ASSERT_GT(efficiency, 0.5);

        const QList<QStringList> days = dir.dailyRows("OUT3.SG");
        ASSERT_GT(days.size(), 100);
        double totals[SoilWater] = {};
        double drift = 0; // the sum of the daily differences
        double worst = 0;
        QString worstDay;
        for (int i = 0; i < days.size(); ++i) {
            const QStringList &d = days[i];
            for (int c : {Rain, Irrigation, Runoff, Evaporation, Transpiration, Drainage})
                totals[c] += d[c].toDouble();
            if (i == 0)
                continue;
            const double gained = d[Rain].toDouble() + efficiency * d[Irrigation].toDouble() -
                                  d[Runoff].toDouble() - d[Evaporation].toDouble() -
                                  d[Transpiration].toDouble() - d[Drainage].toDouble();
            const double change = d[SoilWater].toDouble() - days[i - 1][SoilWater].toDouble();
            drift += change - gained;
            if (std::abs(change - gained) > std::abs(worst)) {
                worst = change - gained;
                worstDay = d.join(' ');
            }
        }
        // Each printed value is rounded to 0.1 or 0.01 mm.
        EXPECT_LE(std::abs(worst), 0.25) << worstDay.toStdString();
        EXPECT_NEAR(drift, 0, 2.0);

        // The stage table of OUT1.SG: its rows run from the simulation start
        // to maturity, so their sums are the season's.
        double staged[6] = {};
        int rows = 0;
        bool inTable = false;
        for (const QString &line : dir.lines("OUT1.SG")) {
            if (line.contains("Water balance by stage")) {
                inTable = true;
                continue;
            }
            if (!inTable || line.contains("RAIN"))
                continue;
            const QStringList v = line.split(' ', Qt::SkipEmptyParts);
            if (v.size() < 6) {
                if (rows > 0)
                    break;
                continue;
            }
            bool numbers = true;
            for (int k = 0; k < 6; ++k) {
                bool ok = false;
                staged[k] += v[v.size() - 6 + k].toDouble(&ok);
                numbers = numbers && ok;
            }
            ASSERT_TRUE(numbers) << line.toStdString();
            ++rows;
        }
        ASSERT_GE(rows, 6);
        const int order[6] = {Rain, Irrigation, Runoff, Evaporation, Transpiration, Drainage};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(staged[k], totals[order[k]], 1.0) << "column " << k;

        // And so does what the application reads from that table.
        const zarn::cropmodel::RunSummary summary =
            zarn::cropmodel::ReadRunSummary(dir.lines("OUT1.SG"));
        EXPECT_NEAR(summary.rain, totals[Rain], 1.0);
        EXPECT_NEAR(summary.irrigationMm, totals[Irrigation], 1.0);
        EXPECT_NEAR(summary.waterUse, totals[Evaporation] + totals[Transpiration], 1.0);
    }
}
