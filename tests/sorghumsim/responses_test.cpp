// How the stand-in crop model answers one factor at a time, on small
// fixtures: plant density with water ample, day length, a wet season on a
// shallow soil, the automatic irrigation depth, evaporation from clay and
// sand in a long dry spell, frost and chilling, heat, a dried surface, the
// canopy over the soil and the variety's length.
#include "model.h"
#include "modeldir.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

using namespace sorghumsim_test;

namespace {

const QString kReferenceInputs = QStringLiteral(ZARN_TEST_DATA_DIR "/sorghumsim/dadn9601/");

// A growth-stage row of OUT1.SG: its date ("21 MAY") and degree-days since sowing.
struct StageRow {
    QString date;
    int doy = 0;
    double thermalTime = -1;
};

StageRow stageRow(const ModelDir &dir, const QString &stage) {
    for (const QString &line : dir.lines("OUT1.SG"))
        if (line.mid(13).startsWith(stage)) {
            const QStringList f = line.split(' ', Qt::SkipEmptyParts);
            return {f[0] + ' ' + f[1], f[2].toInt(), f.last().toDouble()};
        }
    ADD_FAILURE() << "no " << stage.toStdString() << " row in OUT1.SG";
    return {};
}

// The soil profile lines of a soil: one parameter line, layers of
// thickness (cm), LL, DUL, SAT and root weighting, starting at DUL.
struct LayerSpec {
    int thickness;
    double ll, dul, sat, wr;
};
QStringList profileLines(const QString &name, const std::vector<LayerSpec> &layers,
                         const QString &drainage = "000.50") {
    QStringList lines{" 9 TESTSOIL0009 " + name,
                      " 00.15 06.00 " + drainage +
                          " 075.00 026.0 003.0 0.6 .1320E-02 0120.0 06.68 00.03 0.90"};
    for (const LayerSpec &l : layers)
        lines << QString(" %1. %2 %3 %4 %3 %5 01.45 00.50 001.0 003.0")
                     .arg(l.thickness, 4, 10, QChar('0'))
                     .arg(l.ll, 6, 'f', 3, QChar('0'))
                     .arg(l.dul, 6, 'f', 3, QChar('0'))
                     .arg(l.sat, 6, 'f', 3, QChar('0'))
                     .arg(l.wr, 6, 'f', 3, QChar('0'));
    lines << " -001.";
    return lines;
}

// Initial conditions with every layer at `water`.
QStringList initialLines(const std::vector<LayerSpec> &layers, double water) {
    QStringList lines{"frau9601 INITIAL SOIL CONDITIONS"};
    for (const LayerSpec &l : layers)
        lines << QString("    %1  %2  0.1  0.1  6.0")
                     .arg(l.thickness, 2, 10, QChar('0'))
                     .arg(water < 0 ? l.dul : water, 0, 'f', 3);
    lines << "   -1. -1.0   -1.0 -1.0 -1.0";
    return lines;
}

// The season fixture with made-up weather at `latitude` from day `first`
// (the fixture starts on day 100) to 366.
void useWeather(const ModelDir &dir, double latitude, const std::function<MadeDay(int doy)> &day,
                int first = 100) {
    dir.write(kSeasonWeather, madeWeather("frau", latitude, first, 366, day));
}

} // namespace

// With water ample, doubling the density from 6 to 12 plants/m2 changes the
// biomass by less than 5 %: the leaves of fewer plants grow larger, and the
// canopy of either reaches a large leaf area.
TEST(SorghumSimResponses, DensityHardlyChangesAWellWateredCrop) {
    for (const char *planting : {"075", "120"}) {
        SCOPED_TRACE(planting);
        double biomass[2] = {}, lai[2] = {};
        const char *densities[] = {"006.00", "012.00"};
        for (int i = 0; i < 2; ++i) {
            ModelDir dir(kReferenceInputs);
            dir.setManagement(cropfiles::cropman::PlantingDay, planting);
            dir.setManagement(cropfiles::cropman::Density, densities[i]);
            dir.setIrrigation(4);
            biomass[i] = runYield(dir);
            lai[i] = dir.summary("Largest leaf area index");
        }
        EXPECT_LT(std::abs(biomass[1] / biomass[0] - 1), 0.05) << biomass[0] << " " << biomass[1];
        EXPECT_GT(lai[0], 5.5);
        EXPECT_GT(lai[1], 5.5);
        EXPECT_LT(lai[1], 9.5);
    }
}

// From floral initiation to flowering takes 620 degree-days, and P2R more for
// each hour the photoperiod of the day that ends the phase is above P2O: the
// farther from the equator in summer, the later the flowering.
TEST(SorghumSimResponses, LongerDaysDelayFloweringByP2RPerHour) {
    struct Case {
        double latitude;
        const char *p2r;
    };
    const Case cases[] = {
        {0, "000.00"}, {0, "150.00"}, {30, "150.00"}, {45, "000.00"}, {45, "150.00"}};
    int previousFlowering = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("latitude %1, P2R %2").arg(c.latitude).arg(c.p2r).toStdString());
        ModelDir dir(kSeason);
        dir.setIrrigation(4);
        dir.write("genetics.sg9", {QString("  1 Keller300.012.00 %1 400.00 00.0 0.00").arg(c.p2r)});
        useWeather(dir, c.latitude, [](int) { return MadeDay{20, 30, 20, 0}; }); // 17 Cd a day
        ASSERT_GT(runYield(dir), 0);

        const StageRow initiation = stageRow(dir, "FLORAL INITIATION");
        const StageRow flowering = stageRow(dir, "FLOWERING");
        double excess = -1;
        for (const QStringList &row : dir.dailyRows("OUT2.SG"))
            if (row[2].toInt() == flowering.doy)
                excess = std::max(0.0, row[6].toDouble() - 12.0);
        ASSERT_GE(excess, 0);
        const double expected = 620 + QString(c.p2r).toDouble() * excess;
        // within a day and a half of the day's 17 degree-days (the stage is
        // reached on the day the sum passes its threshold)
        EXPECT_NEAR(flowering.thermalTime - initiation.thermalTime, expected, 25.0);
        if (QString(c.p2r) == "150.00") {
            // the same variety flowers later the longer the days
            EXPECT_GT(flowering.doy, previousFlowering);
            previousFlowering = flowering.doy;
        }
    }
}

// A wet monsoon on 50 cm of sandy loam (about 60 mm of extractable water):
// the roots meet a demand of 5-6 mm a day from a soil refilled every few
// days, so the crop feels no water stress at all.
TEST(SorghumSimResponses, AWetSeasonOnAShallowSandyLoamGivesNoWaterStress) {
    const std::vector<LayerSpec> soil = {
        {10, 0.08, 0.20, 0.40, 1.0}, {20, 0.08, 0.20, 0.40, 0.7}, {20, 0.09, 0.21, 0.40, 0.5}};
    ModelDir dir(kSeason);
    dir.setIrrigation(1);
    dir.write("sprofile.sg2", profileLines("shallow sandy loam, 50 cm", soil));
    dir.write("frau9601.sg3", initialLines(soil, -1));
    useWeather(dir, 15, [](int doy) { return MadeDay{21, 32, 23, doy % 3 == 0 ? 18.0 : 0.0}; });
    ASSERT_GT(runYield(dir), 10.0);

    int growingDays = 0;
    for (const QStringList &row : dir.dailyRows("OUT2.SG")) {
        if (row[13] == "SOWN")
            continue;
        ++growingDays;
        EXPECT_GE(row[10].toDouble(), 0.99) << row.join(' ').toStdString();
        EXPECT_GE(row[11].toDouble(), 0.99) << row.join(' ').toStdString();
    }
    EXPECT_GT(growingDays, 60);
}

// Automatic irrigation refills the management file's depth to its drained
// upper limit when half its water has gone: an application never brings
// more (after the efficiency) than that depth can hold, and a deeper
// management depth waters less often.
TEST(SorghumSimResponses, AutomaticIrrigationNeverAppliesMoreThanTheManagementDepthHolds) {
    // DUL - LL and LL of the fixture's soil, by layer: thickness in cm
    const QStringList profile = ModelDir(kReferenceInputs).lines("sprofile.sg2");
    int previousEvents = 1 << 30;
    for (const char *depth : {"15.00", "30.00", "60.00"}) {
        SCOPED_TRACE(depth);
        ModelDir dir(kReferenceInputs);
        dir.setManagement(cropfiles::cropman::PlantingDay, "120");
        dir.setIrrigation(3);
        dir.setManagement(cropfiles::cropman::IrrigationDepth, depth);
        ASSERT_GT(runYield(dir), 0);

        // what the depth holds at DUL above the driest the soil gets (the
        // surface can dry below LL)
        double holds = 0, top = 0;
        for (qsizetype i = 2; i < profile.size() && !profile[i].trimmed().startsWith("-"); ++i) {
            const QStringList f = profile[i].split(' ', Qt::SkipEmptyParts);
            const double thickness = f[0].toDouble();
            const double inside = std::clamp(QString(depth).toDouble() - top, 0.0, thickness);
            holds += inside * 10 * (f[2].toDouble() - 0.5 * f[1].toDouble());
            top += thickness;
        }
        const double efficiency = 0.8; // 080.00 in the fixture
        int events = 0;
        for (const QStringList &row : dir.dailyRows("OUT3.SG")) {
            const double applied = row[5].toDouble();
            if (applied <= 0)
                continue;
            ++events;
            EXPECT_LE(applied * efficiency, holds + 0.1) << row.join(' ').toStdString();
        }
        EXPECT_GT(events, 0);
        EXPECT_LE(events, previousEvents);
        previousEvents = events;
    }
}

// Seven months without rain on bare soil: stage 2 of soil evaporation goes on
// drawing water that flows up from below, so a deep clay loses more than its
// top 15 cm could give even dried to half their LL; a sand, whose water above
// LL is small and conducts little, loses less than the clay.
TEST(SorghumSimResponses, TheSecondStageOfEvaporationDrawsOnTheDeeperSoil) {
    const std::vector<LayerSpec> clay = {{15, 0.25, 0.42, 0.50, 1.0}, {15, 0.25, 0.42, 0.50, 0.8},
                                         {30, 0.26, 0.42, 0.50, 0.5}, {30, 0.26, 0.42, 0.50, 0.3},
                                         {30, 0.27, 0.42, 0.50, 0.2}, {30, 0.27, 0.42, 0.50, 0.1}};
    const std::vector<LayerSpec> sand = {{15, 0.05, 0.12, 0.38, 1.0}, {15, 0.05, 0.12, 0.38, 0.8},
                                         {30, 0.05, 0.12, 0.38, 0.5}, {30, 0.05, 0.12, 0.38, 0.3},
                                         {30, 0.05, 0.12, 0.38, 0.2}, {30, 0.05, 0.12, 0.38, 0.1}};
    double evaporated[2] = {};
    for (int i = 0; i < 2; ++i) {
        const auto &soil = i == 0 ? clay : sand;
        SCOPED_TRACE(i == 0 ? "clay" : "sand");
        ModelDir dir(kSeason);
        dir.setIrrigation(1);
        dir.setManagement(cropfiles::cropman::StartDay, "001");
        dir.setManagement(cropfiles::cropman::PlantingDay, "230"); // bare and dry from day 1 to 229
        dir.write("sprofile.sg2", profileLines("deep test soil", soil));
        dir.write("frau9601.sg3", initialLines(soil, -1));
        useWeather(
            dir, 15,
            [](int doy) {
                return MadeDay{24, 35, 21, doy >= 230 ? 10.0 : 0.0};
            },
            1);
        ASSERT_GT(runYield(dir), 0);
        for (const QStringList &row : dir.dailyRows("OUT3.SG"))
            if (row[2].toInt() < 230)
                evaporated[i] += row[8].toDouble();
    }
    const double topClay = 150 * (0.42 - 0.5 * 0.25);
    EXPECT_GT(evaporated[0], topClay) << evaporated[0];
    EXPECT_LT(evaporated[1], evaporated[0]) << evaporated[1];
}

// A frost that kills the leaves ends the season that day: the maturity row
// carries the day, OUT1.SG says so in words, and the application reads the
// biomass reached. Without frost the same variety runs out of weather, and
// the run is refused with no OUT1.SG.
TEST(SorghumSimResponses, FrostEndsTheSeasonOnItsDay) {
    struct Case {
        const char *what;
        int frostDay; // 0: none
    };
    for (const Case c : {Case{"frost on day 290", 290}, Case{"no frost", 0}}) {
        SCOPED_TRACE(c.what);
        ModelDir dir(kSeason);
        dir.setIrrigation(4);
        // a late variety at 43.5 degrees north
        dir.write("genetics.sg9", {"  1 Keller450.013.50 120.00 900.00 00.0 0.00"});
        useWeather(dir, 43.5, [&](int doy) {
            if (doy == c.frostDay)
                return MadeDay{8, 9, -2.0, 0};
            return doy < 270 ? MadeDay{22, 29, 16, doy % 5 == 0 ? 12.0 : 0.0}
                             : MadeDay{9, 14, 7, 0};
        });
        const ModelRun run = dir.run();
        if (c.frostDay == 0) {
            EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
            EXPECT_TRUE(run.errors.contains("before physiological maturity"));
            EXPECT_TRUE(dir.hasNoOutputs());
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const auto out = zarn::cropmodel::ScanModelOutput(dir.path(), "OUT1.SG");
        EXPECT_EQ(out.maturityDate, "16 OCT"); // day 290 of 1996
        EXPECT_GT(out.yield, 1.0);
        EXPECT_TRUE(dir.lines("OUT1.SG").filter("ended by frost on 1996-10-16").size() == 1);
    }
}

// Water above DUL drains by the soil's drainage coefficient a day, not at
// once: after a storm on a wet sand, a slow-draining soil lets less through on
// the day and goes on draining for many more days.
TEST(SorghumSimResponses, DrainageFollowsTheSoilsDrainageCoefficient) {
    const std::vector<LayerSpec> sand = {
        {15, 0.05, 0.12, 0.38, 1.0}, {30, 0.05, 0.12, 0.38, 0.5}, {45, 0.05, 0.12, 0.38, 0.2}};
    double onTheDay[2] = {}, total[2] = {};
    int drainingDays[2] = {};
    const char *coefficients[] = {"000.20", "000.80"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(coefficients[i]);
        ModelDir dir(kSeason);
        dir.setIrrigation(1);
        dir.setManagement(cropfiles::cropman::PlantingDay, "180"); // bare until day 180
        dir.write("sprofile.sg2", profileLines("wet sand", sand, coefficients[i]));
        dir.write("frau9601.sg3", initialLines(sand, -1));
        useWeather(dir, 15, [](int doy) {
            return MadeDay{12, 25, 15, doy == 110 ? 80.0 : doy >= 180 && doy % 3 == 0 ? 15.0 : 0.0};
        });
        ASSERT_GT(runYield(dir), 0);
        for (const QStringList &row : dir.dailyRows("OUT3.SG")) {
            const int doy = row[2].toInt();
            const double drained = row[10].toDouble();
            if (doy == 110)
                onTheDay[i] = drained;
            if (doy >= 110 && doy < 150) {
                total[i] += drained;
                drainingDays[i] += drained >= 0.1;
            }
        }
    }
    EXPECT_LT(onTheDay[0], 0.5 * onTheDay[1]);
    EXPECT_GT(drainingDays[0], 2 * drainingDays[1]);
    EXPECT_GT(total[0], 10.0);
    EXPECT_GT(total[1], 30.0);
}

namespace {

// One run of a response case: its directory (kept for reading the outputs)
// and what the application reads from it.
struct Outcome {
    std::unique_ptr<ModelDir> dir;
    double yield = -1;
    int floweringDoy = 0, maturityDoy = 0;
};

// Days of the daily files by day of year: LAI (OUT2.SG) and the water
// balance (OUT3.SG) of the same day.
struct DayRow {
    double lai = 0, pet = 0, evaporation = 0, irrigation = 0, rootDepth = 0;
    int dap = -1;
};
std::map<int, DayRow> dayRows(const ModelDir &dir) {
    std::map<int, DayRow> days;
    for (const QStringList &row : dir.dailyRows("OUT2.SG"))
        days[row[2].toInt()].lai = row[7].toDouble();
    for (const QStringList &row : dir.dailyRows("OUT3.SG")) {
        DayRow &d = days[row[2].toInt()];
        d.dap = row[3] == "-" ? -1 : row[3].toInt();
        d.irrigation = row[5].toDouble();
        d.pet = row[7].toDouble();
        d.evaporation = row[8].toDouble();
        d.rootDepth = row[13].toDouble();
    }
    return days;
}

struct ResponseCase {
    const char *name;
    // how each run differs (one entry per run)
    std::vector<std::function<void(const ModelDir &)>> runs;
    const char *fixture;
    std::function<void(const std::vector<Outcome> &)> check;
};

// A sand of 90 cm whose top 15 cm are at LL and the rest at DUL.
const std::vector<LayerSpec> kSand = {{15, 0.05, 0.12, 0.38, 1.0},
                                      {15, 0.05, 0.12, 0.38, 0.8},
                                      {30, 0.05, 0.12, 0.38, 0.6},
                                      {30, 0.05, 0.12, 0.38, 0.4}};
void drySurfaceSand(const ModelDir &dir) {
    dir.write("sprofile.sg2", profileLines("drying sand", kSand));
    QStringList initial = initialLines(kSand, -1);
    initial[1] = "    15  0.050  0.1  0.1  6.0"; // the surface layer at LL
    dir.write("frau9601.sg3", initial);
}

// Sunny days without rain at `latitude`, the variety's juvenile phase and
// grain filling as given.
void hotDryDays(const ModelDir &dir, double tmax) {
    useWeather(dir, 0, [tmax](int) { return MadeDay{22, tmax, 24, 0}; });
}

} // namespace

// One factor at a time, each on a small fixture: what a user would expect of
// any sorghum crop, whatever its site.
TEST(SorghumSimResponses, OneFactorAtATime) {
    const QString season = kSeason, reference = kReferenceInputs;
    const ResponseCase cases[] = {
        {"a sand whose surface has dried still roots, rainfed and with automatic irrigation",
         {[](const ModelDir &d) {
              d.setIrrigation(1);
              drySurfaceSand(d);
              hotDryDays(d, 33);
          },
          [](const ModelDir &d) {
              d.setIrrigation(3);
              drySurfaceSand(d);
              hotDryDays(d, 33);
          }},
         "season",
         [](const std::vector<Outcome> &o) {
             for (const Outcome &run : o) {
                 double depthAt20 = 0;
                 for (const auto &[doy, d] : dayRows(*run.dir))
                     if (d.dap == 20)
                         depthAt20 = d.rootDepth;
                 EXPECT_GT(depthAt20, 30.0); // the front has passed the dry surface layer
             }
             // rainfed, the crop lives on the water below the dry surface
             EXPECT_GT(o[0].yield, 1.0);
             double irrigation = 0;
             for (const auto &[doy, d] : dayRows(*o[1].dir))
                 irrigation += d.irrigation;
             EXPECT_GT(irrigation, 50.0);
             EXPECT_GT(o[1].yield, 10.0);
         }},
        {"heat above 34 degC never slows development",
         {[](const ModelDir &d) { hotDryDays(d, 32); },
          [](const ModelDir &d) { hotDryDays(d, 36); },
          [](const ModelDir &d) { hotDryDays(d, 40); },
          [](const ModelDir &d) { hotDryDays(d, 44); }},
         "season",
         [](const std::vector<Outcome> &o) {
             for (std::size_t i = 1; i < o.size(); ++i) {
                 EXPECT_LE(o[i].floweringDoy, o[i - 1].floweringDoy) << i;
                 EXPECT_LE(o[i].maturityDoy, o[i - 1].maturityDoy) << i;
             }
         }},
        {"under a full canopy a wet soil evaporates a small part of the potential",
         {[](const ModelDir &d) {
             // water held at DUL and a shower every day: the surface stays wet
             useWeather(d, 10, [](int) { return MadeDay{20, 31, 21, 6}; });
         }},
         "season",
         [](const std::vector<Outcome> &o) {
             double pet = 0, evaporation = 0;
             for (const auto &[doy, d] : dayRows(*o[0].dir))
                 if (d.lai >= 4) {
                     pet += d.pet;
                     evaporation += d.evaporation;
                 }
             ASSERT_GT(pet, 50.0);
             // at LAI 4 the canopy lets about 7 % of the potential reach the soil
             EXPECT_LT(evaporation, 0.07 * pet);
         }},
        {"4 to 16 plants/m2 change an irrigated crop's biomass by less than 10 %",
         {[](const ModelDir &d) { d.setManagement(cropfiles::cropman::Density, "004.00"); },
          [](const ModelDir &d) { d.setManagement(cropfiles::cropman::Density, "008.00"); },
          [](const ModelDir &d) { d.setManagement(cropfiles::cropman::Density, "016.00"); }},
         "reference-irrigated",
         [](const std::vector<Outcome> &o) {
             const auto [low, high] = std::minmax({o[0].yield, o[1].yield, o[2].yield});
             EXPECT_LT(high / low - 1, 0.10) << low << " " << high;
         }},
        {"a short variety flowers and matures before a long one",
         {[](const ModelDir &d) {
              d.write("genetics.sg9", {"  1 Short250.012.00 040.00 400.00 00.0 0.00"});
              useWeather(d, 10, [](int doy) { return MadeDay{20, 31, 21, doy % 4 ? 0 : 15.0}; });
          },
          [](const ModelDir &d) {
              d.write("genetics.sg9", {"  1 Long 450.012.00 040.00 650.00 00.0 0.00"});
              useWeather(d, 10, [](int doy) { return MadeDay{20, 31, 21, doy % 4 ? 0 : 15.0}; });
          }},
         "season",
         [](const std::vector<Outcome> &o) {
             EXPECT_LT(o[0].floweringDoy + 5, o[1].floweringDoy);
             EXPECT_LT(o[0].maturityDoy + 10, o[1].maturityDoy);
         }},
        {"after flowering a watered canopy loses only its shaded leaves, a drought takes more",
         {[](const ModelDir &d) {
              useWeather(d, 10, [](int doy) { return MadeDay{20, 31, 21, doy % 4 ? 0 : 15.0}; });
          },
          [](const ModelDir &d) {
              d.setIrrigation(1);
              useWeather(d, 10, [](int doy) {
                  return MadeDay{20, 31, 21, doy < 205 && doy % 4 == 0 ? 15.0 : 0};
              });
          }},
         "season",
         [](const std::vector<Outcome> &o) {
             const auto watered = dayRows(*o[0].dir), dry = dayRows(*o[1].dir);
             ASSERT_EQ(o[0].floweringDoy, o[1].floweringDoy);
             const double atFlowering = watered.at(o[0].floweringDoy).lai;
             ASSERT_GT(atFlowering, 5.0);
             // day by day the canopy only shrinks, and no leaf dies of age
             // or shade below LAI 4
             double previous = atFlowering, lowest = atFlowering;
             int grew = 0;
             for (int doy = o[0].floweringDoy + 1; doy <= o[0].maturityDoy; ++doy) {
                 const double lai = watered.at(doy).lai;
                 grew += lai > previous;
                 lowest = std::min(lowest, lai);
                 previous = lai;
             }
             EXPECT_EQ(grew, 0);
             EXPECT_GE(lowest, 4.0);
             // the shade thins the canopy by more than half its excess over 4
             EXPECT_LT(previous, atFlowering - 0.5 * (atFlowering - 4)) << previous;
             EXPECT_LT(dry.at(o[1].maturityDoy).lai, 0.8 * previous);
         }},
        {"larger leaves grow a larger canopy and more biomass; a greedier panicle a smaller "
         "canopy; neither moves a date; a factor of 0 is the constants' value",
         {[](const ModelDir &d) {
              d.write("genetics.sg9", {"  1 Amberstalk410.013.20 120.00 560.00 05.0 5.20"});
          },
          [](const ModelDir &d) {
              d.write("genetics.sg9", {"  1 Amberstalk410.013.20 120.00 560.00 06.5 5.20"});
          },
          [](const ModelDir &d) {
              d.write("genetics.sg9", {"  1 Amberstalk410.013.20 120.00 560.00 08.0 5.20"});
          },
          [](const ModelDir &d) {
              d.write("genetics.sg9", {"  1 Amberstalk410.013.20 120.00 560.00 06.5 7.50"});
          },
          [](const ModelDir &d) {
              d.write("genetics.sg9", {"  1 Amberstalk410.013.20 120.00 560.00 00.0 0.00"});
          }},
         "reference-irrigated",
         [](const std::vector<Outcome> &o) {
             const auto largestLai = [](const Outcome &run) {
                 double most = 0;
                 for (const auto &[doy, d] : dayRows(*run.dir))
                     most = std::max(most, d.lai);
                 return most;
             };
             EXPECT_LT(largestLai(o[0]), largestLai(o[1]));
             EXPECT_LT(largestLai(o[1]), largestLai(o[2]));
             EXPECT_LT(o[0].yield, o[1].yield);
             EXPECT_LT(o[1].yield, o[2].yield);
             EXPECT_LT(largestLai(o[3]), largestLai(o[1]));
             for (const Outcome &run : o) {
                 EXPECT_EQ(run.floweringDoy, o[1].floweringDoy);
                 EXPECT_EQ(run.maturityDoy, o[1].maturityDoy);
             }
             EXPECT_EQ(o[4].yield, o[1].yield);
             EXPECT_EQ(
                 o[4].dir->lines("OUT5.SG").filter("(correction factor 0): 6.5 is used").size(), 1);
         }},
        {"a frost before flowering ends the season that day",
         {[](const ModelDir &d) {
             useWeather(d, 43.5, [](int doy) {
                 return doy == 180 ? MadeDay{15, 12, -1.5, 0}
                                   : MadeDay{22, 29, 16, doy % 5 ? 0 : 12.0};
             });
         }},
         "season",
         [](const std::vector<Outcome> &o) {
             EXPECT_EQ(o[0].maturityDoy, 180);
             EXPECT_EQ(o[0].floweringDoy, 0); // never flowered
             EXPECT_EQ(o[0].dir->lines("OUT1.SG").filter("ended by frost on 1996-06-28").size(), 1);
         }},
        {"a chilling spell after flowering kills the leaves and ends grain filling early",
         {[](const ModelDir &d) {
              useWeather(d, 20, [](int doy) { return MadeDay{22, 30, 20, doy % 4 ? 0 : 15.0}; });
          },
          [](const ModelDir &d) {
              useWeather(d, 20, [](int doy) {
                  return doy >= 210 && doy < 225 ? MadeDay{8, 1.5, 0.5, 0}
                                                 : MadeDay{22, 30, 20, doy % 4 ? 0 : 15.0};
              });
          }},
         "season",
         [](const std::vector<Outcome> &o) {
             ASSERT_LT(o[0].floweringDoy, 210);
             ASSERT_GT(o[0].maturityDoy, 220);
             EXPECT_LT(o[1].maturityDoy, o[0].maturityDoy);
             EXPECT_LT(o[1].yield, o[0].yield);
             EXPECT_EQ(o[1].dir->lines("OUT1.SG").filter("Cold killed the leaves").size(), 1);
         }},
    };
    for (const ResponseCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Outcome> outcomes;
        for (const auto &prepare : c.runs) {
            Outcome o;
            const QString fixture = c.fixture;
            o.dir = std::make_unique<ModelDir>(fixture == "season" ? season : reference);
            if (fixture == "season")
                o.dir->setIrrigation(4);
            if (fixture == "reference-irrigated")
                o.dir->setIrrigation(3);
            prepare(*o.dir);
            o.yield = runYield(*o.dir);
            if (o.yield < 0)
                return;
            for (const QString &line : o.dir->lines("OUT1.SG")) {
                if (line.mid(13).startsWith("FLOWERING"))
                    o.floweringDoy = line.mid(8, 3).trimmed().toInt();
                if (line.mid(13).startsWith("PHYSIOLOGICAL MATURITY"))
                    o.maturityDoy = line.mid(8, 3).trimmed().toInt();
            }
            outcomes.push_back(std::move(o));
        }
        c.check(outcomes);
    }
}

// Development counts each hour's temperature above 8 degC up to 34 degC and
// holds it there above: a hotter day is never a slower one.
TEST(SorghumSimResponses, DegreeDaysNeverFallWithHeat) {
    for (const double tmin : {5.0, 15.0, 25.0}) {
        double previous = -1;
        for (double tmax = tmin; tmax <= 50; tmax += 0.5) {
            const double dtt = sorghumsim::degreeDays(tmax, tmin);
            EXPECT_GE(dtt, previous) << tmax << " " << tmin;
            EXPECT_LE(dtt, 26.0);
            previous = dtt;
        }
    }
}
