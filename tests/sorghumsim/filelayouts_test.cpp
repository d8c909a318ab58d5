// The application and the stand-in crop model agree on every field of the
// files they exchange: each input file written by the application's writers
// is read back by the model's readers, and the outputs the model writes by
// the application's readers, for values drawn across each field's width and
// range (not only the bundled ones). A field that moves on one side only
// fails here.
#include "base/textfiles.h"
#include "cropmodel/experiments.h"
#include "cropmodel/inputfiles.h"
#include "cropmodel/modeloutput.h"
#include "cropmodel/soils.h"
#include "cropmodel/weather.h"
#include "cropmodel/weathergen.h"

#include "inputs.h"
#include "model.h"
#include "outputs.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace app = zarn::cropmodel;
namespace sim = sorghumsim;

namespace {

constexpr int kDraws = 40;

// Values drawn as a file can hold them: with the decimals of the field's pattern.
class Draw {
public:
    explicit Draw(unsigned seed) : m_random(seed) {}

    int whole(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }
    // A number from lo to hi with `decimals` decimals.
    double number(double lo, double hi, int decimals) {
        const double scale = std::pow(10.0, decimals);
        const auto steps = static_cast<long long>(std::llround((hi - lo) * scale));
        const long long k = std::uniform_int_distribution<long long>(0, steps)(m_random);
        return std::round(lo * scale + double(k)) / scale;
    }
    // Letters, digits and the characters of `extra`, from `lo` to `hi` long;
    // first and last a letter or digit.
    QString text(int lo, int hi, const char *extra = "") {
        const QString plain =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
        const QString all = plain + QString::fromLatin1(extra);
        const int n = whole(lo, hi);
        QString out;
        for (int i = 0; i < n; ++i) {
            const QString &from = i == 0 || i == n - 1 ? plain : all;
            out += from[whole(0, int(from.size()) - 1)];
        }
        return out;
    }

private:
    std::mt19937 m_random;
};

std::string text(const QString &s) {
    return s.toStdString();
}

sim::TextFile modelRead(const QString &dir, const QString &name) {
    return sim::readTextFile(text(dir), text(name));
}

} // namespace

TEST(FileLayouts, ExperimentDirectoryWrittenByTheApplicationIsReadByTheModel) {
    for (int seed = 1; seed <= kDraws; ++seed) {
        SCOPED_TRACE(seed);
        Draw d(seed);
        app::ExperimentFields f;
        f.year = QString::number(d.whole(0, 99)).rightJustified(2, u'0');
        f.number = QString::number(d.whole(1, 99));
        f.title = d.text(1, 40, " -,");
        f.file1 = d.text(1, 12, "_-");
        f.file2 = d.text(1, 12, "_-");
        for (QString &name : f.files)
            name = d.text(1, 12, "_-");
        f.fileA = d.text(0, 12);
        f.fileB = d.text(0, 12);
        for (QString &name : f.outs)
            name = d.text(1, 7, ".");
        const QString inst = d.text(2, 2), site = d.text(2, 2);
        const app::ExperimentFit fit = app::FitExperimentFieldsWithCodes(f, inst, site);
        ASSERT_FALSE(fit.error);
        QTemporaryDir dir;
        app::AppendExperiment(dir.path() + "/", fit.record);

        const sim::Experiment e = sim::readLastExperiment(modelRead(dir.path(), "SGEXP.DIR"));
        EXPECT_EQ(e.code, text(inst + site + f.year + f.number.rightJustified(2, u'0')));
        EXPECT_EQ(e.title, text(f.title));
        const int yy = f.year.toInt();
        EXPECT_EQ(e.year, yy < 50 ? 2000 + yy : 1900 + yy);
        EXPECT_EQ(e.weatherFile, text(f.file1));
        EXPECT_EQ(e.managementFile, text(f.file2));
        const std::string *files[] = {&e.soilFile,     &e.initialFile,    &e.geneticsFile,
                                      &e.nitrogenFile, &e.irrigationFile, &e.fertiliserFile};
        for (std::size_t k = 0; k < f.files.size(); ++k)
            EXPECT_EQ(*files[k], text(f.files[k])) << "File " << k + 4;
    }
}

TEST(FileLayouts, CropManagementWrittenByTheApplicationIsReadByTheModel) {
    for (int seed = 1; seed <= kDraws; ++seed) {
        SCOPED_TRACE(seed);
        Draw d(seed);
        app::CropManagementHeader h{"hc",
                                    "hf",
                                    "96",
                                    d.text(0, 40, " "),
                                    QString::number(d.whole(0, 9999)),
                                    QString::number(d.whole(0, 9999))};
        app::CropManagementValues v;
        v.startDay = d.whole(1, 366);
        v.plantingDay = d.whole(1, 366);
        v.plantDensity = d.number(0.1, 99.99, 2);
        v.rowSpacing = d.number(0, 99.999, 3);
        v.plantingDepth = d.number(0, 20, 2);
        v.irrigationOption = d.whole(1, 4);
        v.nitrogenOption = d.whole(0, 1);
        v.irrigationEfficiency = d.number(0, 100, 2);
        v.irrigationSoilDepth = d.number(0, 99.99, 2);
        v.irrigationUsable = d.number(0, 100, 1);
        v.kept11 = float(d.number(0, 999.99, 2));
        v.kept12 = d.whole(0, 99);
        v.kept13 = d.whole(0, 999);
        QTemporaryDir dir;
        app::WriteCropManagement(dir.path() + "/", h, v);

        const sim::CropManagement m =
            sim::readCropManagement(modelRead(dir.path(), app::kCropManagementFile));
        EXPECT_EQ(m.startDay, v.startDay);
        EXPECT_EQ(m.plantingDay, v.plantingDay);
        EXPECT_DOUBLE_EQ(m.density, v.plantDensity);
        EXPECT_DOUBLE_EQ(m.rowSpacing, v.rowSpacing);
        EXPECT_DOUBLE_EQ(m.plantingDepth, v.plantingDepth);
        EXPECT_EQ(static_cast<int>(m.irrigation), v.irrigationOption);
        EXPECT_EQ(m.nitrogen, v.nitrogenOption);
        EXPECT_DOUBLE_EQ(m.irrigationEfficiency, v.irrigationEfficiency);
        EXPECT_DOUBLE_EQ(m.irrigationDepth, v.irrigationSoilDepth);
        EXPECT_DOUBLE_EQ(m.irrigationUsable, v.irrigationUsable);

        // the fields only the application reads come back too
        const auto back = app::ReadCropManagement(dir.path() + "/");
        ASSERT_TRUE(back);
        EXPECT_FLOAT_EQ(back->kept11, v.kept11);
        EXPECT_EQ(back->kept12, v.kept12);
        EXPECT_EQ(back->kept13, v.kept13);
    }
}

TEST(FileLayouts, VarietyWrittenByTheApplicationIsReadByTheModel) {
    for (int seed = 1; seed <= kDraws; ++seed) {
        SCOPED_TRACE(seed);
        Draw d(seed);
        app::VarietyValues v;
        v.number = d.whole(0, 99);
        v.name = d.text(1, 20, " -");
        v.degDaysJuvenile = d.number(50, 999, 1);
        v.photoperiod = d.number(10, 20, 2);
        v.speedOfDevelopment = d.number(0, 999, 2);
        v.degDaysMaturity = d.number(100, 999.99, 2);
        v.correction1 = d.number(0, 99.9, 1);
        v.correction2 = d.number(0, 9.99, 2);
        QTemporaryDir dir;
        app::WriteVariety(dir.path() + "/", v);

        const sim::Genetics g = sim::readGenetics(modelRead(dir.path(), app::kVarietyFile));
        EXPECT_EQ(g.number, v.number);
        EXPECT_EQ(g.name, text(v.name));
        EXPECT_DOUBLE_EQ(g.juvenileDegreeDays, v.degDaysJuvenile);
        EXPECT_DOUBLE_EQ(g.optimalPhotoperiod, v.photoperiod);
        EXPECT_DOUBLE_EQ(g.photoperiodDelay, v.speedOfDevelopment);
        EXPECT_DOUBLE_EQ(g.fillDegreeDays, v.degDaysMaturity);
        EXPECT_DOUBLE_EQ(g.correction1, v.correction1);
        EXPECT_DOUBLE_EQ(g.correction2, v.correction2);
    }
}

TEST(FileLayouts, SoilProfileWrittenByTheApplicationIsReadByTheModel) {
    for (int seed = 1; seed <= kDraws; ++seed) {
        SCOPED_TRACE(seed);
        Draw d(seed);
        app::SoilProfile p;
        p.idumsl = d.whole(1, 999);
        p.pedon = d.text(1, 12);
        p.taxon = d.text(1, 60, " ,");
        // SALB U SWCON CN2 TAV AMP DMOD SWCON1 SWCON2 SWCON3 RWUMX PHFAC3
        p.parameters = {
            d.number(0.01, 0.99, 2), d.number(0, 50, 2),
            d.number(0.01, 1, 2),    d.number(0, 100, 2),
            d.number(0, 30, 1),      d.number(0, 30, 1),
            d.number(0, 9.9, 1),     d.whole(1000, 9999) * std::pow(10.0, -d.whole(5, 8)),
            d.number(1, 500, 1),     d.number(3, 20, 2),
            d.number(0.01, 0.5, 2),  d.number(0, 9.99, 2)};
        const int layers = d.whole(1, 8);
        for (int k = 0; k < layers; ++k) {
            const double ll = d.number(0.01, 0.4, 3);
            const double dul = std::round((ll + d.number(0.001, 0.3, 3)) * 1000) / 1000;
            const double sat = std::round((dul + d.number(0, 0.2, 3)) * 1000) / 1000;
            p.layers.push_back({double(d.whole(1, 500)), ll, dul, sat, d.number(0, 1, 3),
                                d.number(0, 1, 3), d.number(0.1, 2.99, 2), d.number(0, 9.99, 2),
                                d.number(0, 99.9, 1), d.number(0, 99.9, 1), 0, 0});
        }
        QTemporaryDir dir;
        zarn::writeLines(dir.path() + "/", app::kSoilProfileFile, app::SoilProfileFileLines(p));

        const sim::SoilProfile s =
            sim::readSoilProfile(modelRead(dir.path(), app::kSoilProfileFile));
        EXPECT_FALSE(s.surfaceDefaults);
        EXPECT_EQ(s.description, text(QString::number(p.idumsl) + " " + p.pedon + " " + p.taxon));
        EXPECT_DOUBLE_EQ(s.albedo, p.parameters[0]);
        EXPECT_DOUBLE_EQ(s.stage1Limit, p.parameters[1]);
        EXPECT_DOUBLE_EQ(s.drainage, p.parameters[2]);
        EXPECT_DOUBLE_EQ(s.curveNumber, p.parameters[3]);
        EXPECT_NEAR(s.uptakeScale, p.parameters[7], p.parameters[7] * 1e-12);
        EXPECT_DOUBLE_EQ(s.uptakeSlope, p.parameters[8]);
        EXPECT_DOUBLE_EQ(s.uptakeRootTerm, p.parameters[9]);
        EXPECT_DOUBLE_EQ(s.uptakeMax, p.parameters[10]);
        ASSERT_EQ(s.layers.size(), p.layers.size());
        for (std::size_t k = 0; k < p.layers.size(); ++k) {
            SCOPED_TRACE(k);
            const auto &w = p.layers[k];
            const sim::SoilLayer &l = s.layers[k];
            EXPECT_DOUBLE_EQ(l.thickness, w[0]);
            EXPECT_DOUBLE_EQ(l.ll, w[1]);
            EXPECT_DOUBLE_EQ(l.dul, w[2]);
            EXPECT_DOUBLE_EQ(l.sat, w[3]);
            EXPECT_DOUBLE_EQ(l.swInit, w[4]);
            EXPECT_DOUBLE_EQ(l.wr, w[5]);
            EXPECT_DOUBLE_EQ(l.bd, w[6]);
        }
    }
}

TEST(FileLayouts, InitialConditionsWrittenByTheApplicationAreReadByTheModel) {
    for (int seed = 1; seed <= kDraws; ++seed) {
        SCOPED_TRACE(seed);
        Draw d(seed);
        std::vector<double> depths(std::size_t(d.whole(0, 10)));
        for (double &depth : depths)
            depth = d.whole(1, 500);
        QTemporaryDir dir;
        zarn::writeLines(dir.path() + "/", "INIT.SG5",
                         app::InitialConditionsLines(d.text(0, 30, " "), depths));

        const auto layers = sim::readInitialConditions(modelRead(dir.path(), "INIT.SG5"));
        ASSERT_EQ(layers.size(), depths.size());
        for (std::size_t k = 0; k < depths.size(); ++k) {
            EXPECT_DOUBLE_EQ(layers[k].thickness, depths[k]);
            EXPECT_DOUBLE_EQ(layers[k].water, 0.1);
            EXPECT_DOUBLE_EQ(layers[k].nh4, 0.1);
            EXPECT_DOUBLE_EQ(layers[k].no3, 0.1);
        }
    }
}

TEST(FileLayouts, WeatherWrittenByTheApplicationIsReadByTheModel) {
    for (int seed = 1; seed <= kDraws; ++seed) {
        SCOPED_TRACE(seed);
        Draw d(seed);
        const QString code = d.text(4, 4);
        const double latitude = d.number(-66, 66, 2);
        QStringList lines{app::WeatherSiteLine(code, latitude, d.number(-180, 180, 2))};
        // days across a year end, labelled with a year of one or two digits
        const QDate first(d.whole(1950, 2049), 12, d.whole(1, 31));
        std::vector<app::DailyWeather> days;
        for (int k = 0; k < 20; ++k) {
            app::DailyWeather w;
            w.date = first.addDays(k);
            w.radiation = d.number(0, 60, 2);
            w.maximum = d.number(-20, 60, 1);
            w.minimum = std::round((w.maximum - d.number(0, 30, 1)) * 10) / 10;
            w.rainfall = d.number(0, 999.9, 1);
            days.push_back(w);
            lines << app::WeatherFileLine(code, w.date, w);
        }
        QTemporaryDir dir;
        zarn::writeLines(dir.path() + "/", "SITE0101.W96", lines);

        const sim::Weather read = sim::readWeather(modelRead(dir.path(), "SITE0101.W96"));
        ASSERT_TRUE(read.hasLatitude);
        EXPECT_DOUBLE_EQ(read.latitude, latitude);
        ASSERT_EQ(read.days.size(), days.size());
        for (const app::DailyWeather &w : days) {
            const auto found = read.days.find(sim::Date{w.date.year(), w.date.dayOfYear()});
            ASSERT_NE(found, read.days.end()) << text(w.date.toString(Qt::ISODate));
            EXPECT_DOUBLE_EQ(found->second.radiation, w.radiation);
            EXPECT_DOUBLE_EQ(found->second.tmax, w.maximum);
            EXPECT_DOUBLE_EQ(found->second.tmin, w.minimum);
            EXPECT_DOUBLE_EQ(found->second.rain, w.rainfall);
        }
    }
}

TEST(FileLayouts, SchedulesWrittenByTheApplicationAreReadByTheModel) {
    for (const app::ScheduleKind kind :
         {app::ScheduleKind::Irrigation, app::ScheduleKind::Fertiliser}) {
        const bool water = kind == app::ScheduleKind::Irrigation;
        for (int seed = 1; seed <= kDraws; ++seed) {
            SCOPED_TRACE(seed);
            Draw d(seed);
            QTemporaryDir dir;
            const QString ceres = dir.path() + "/";
            const app::ScheduleHeader header{"hc", "hf", d.whole(1950, 2049)};
            std::vector<app::ScheduleEvent> events(std::size_t(d.whole(0, 6)));
            for (std::size_t k = 0; k < events.size(); ++k) {
                app::ScheduleEvent &e = events[k];
                e.dayOfYear = d.whole(1, 366);
                e.amount = water ? d.number(0, 9999.9, 1) : d.number(0, 999.9, 1);
                e.depth = d.number(0, 999.9, 1);
                e.type = d.whole(0, 99);
                if (k == 0)
                    app::StartSchedule(ceres, kind, header);
                app::AppendScheduleEvent(ceres, kind, e);
            }
            app::EndSchedule(ceres, kind, header, int(events.size()));

            const auto read = sim::readSchedule(modelRead(dir.path(), app::ScheduleFileName(kind)));
            ASSERT_EQ(read.size(), events.size());
            for (std::size_t k = 0; k < events.size(); ++k) {
                EXPECT_EQ(read[k].doy, events[k].dayOfYear);
                EXPECT_DOUBLE_EQ(read[k].amount, events[k].amount);
            }
        }
    }
}

// The whole set of input files as the application writes them, found by the
// model under the names the experiment gives and the usual names it leaves.
// The experiment names no File A, File B or outputs, so the application
// writes its line 3 blank: it still completes the record.
TEST(FileLayouts, TheModelFindsEveryFileTheApplicationWrites) {
    QTemporaryDir dir;
    const QString ceres = dir.path() + "/";
    app::ExperimentFields f;
    f.year = "96";
    f.number = "01";
    f.title = "Every file";
    f.file1 = "HCHF0101.W96";
    f.files = {"", "HCHF9601.SG5", "", "NITBAL.sg4", "", ""};
    app::AppendExperiment(ceres, app::FitExperimentFieldsWithCodes(f, "hc", "hf").record);
    app::CropManagementValues v;
    v.startDay = 100;
    v.plantingDay = 110;
    v.plantDensity = 12.5;
    v.irrigationOption = 2;
    v.nitrogenOption = 1;
    app::WriteCropManagement(ceres, {"hc", "hf", "96", "Every file", "1", "1"}, v);
    app::WriteVariety(ceres, {3, "Tall", 400, 13.5, 120, 560, 6.5, 5.2});
    app::WriteNitrogenBalance(ceres, {"hc", "hf", "96", 1000, 10, 40, 500});
    app::SoilProfile soil;
    soil.parameters = {0.13, 6, 0.4, 76, 0, 0, 1, 0, 0, 0, 0, 0};
    soil.layers = {{30, 0.1, 0.29, 0.43, 0.2, 1, 1.32, 0, 0, 0, 0, 0}};
    zarn::writeLines(ceres, app::kSoilProfileFile, app::SoilProfileFileLines(soil));
    zarn::writeLines(ceres, "HCHF9601.SG5", app::InitialConditionsLines("HCHF9601", {30}));
    zarn::writeLines(
        ceres, "HCHF0101.W96",
        {app::WeatherSiteLine("HCHF", 51.55, -0.78),
         app::WeatherFileLine("HCHF", QDate(1996, 4, 9), {{}, 19.8, 10.6, 3.6, 10.4})});
    const app::ScheduleHeader header{"hc", "hf", 1996};
    for (const app::ScheduleKind kind :
         {app::ScheduleKind::Irrigation, app::ScheduleKind::Fertiliser}) {
        app::StartSchedule(ceres, kind, header);
        app::AppendScheduleEvent(ceres, kind, {120, 25, 5, 1});
        app::EndSchedule(ceres, kind, header, 1);
    }

    const sim::ModelInputs in = sim::readInputs(text(ceres));
    EXPECT_EQ(in.management.plantingDay, 110);
    EXPECT_EQ(in.genetics.name, "Tall");
    EXPECT_TRUE(in.soil.fromFile);
    ASSERT_EQ(in.initial.size(), 1u);
    EXPECT_EQ(in.weather.days.size(), 1u);
    ASSERT_EQ(in.irrigationEvents.size(), 1u);
    EXPECT_EQ(in.irrigationEvents[0].doy, 120);
    ASSERT_EQ(in.fertiliserEvents.size(), 1u);
    EXPECT_DOUBLE_EQ(in.fertiliserEvents[0].amount, 25);
}

// The growth-stage rows and head lines the model writes are read by the
// application's rules: the run result's yield (t/ha), the calculation's
// yield (g/m2), the maturity and sowing dates, in OUT1.SG to OUT4.SG.
TEST(FileLayouts, OutputsWrittenByTheModelAreReadByTheApplication) {
    for (int seed = 1; seed <= kDraws; ++seed) {
        SCOPED_TRACE(seed);
        Draw d(seed);
        sim::SeasonResult r;
        const int year = d.whole(1950, 2049);
        r.start = {year, d.whole(1, 200)};
        r.planting = {year, r.start.doy + d.whole(0, 60)};
        int doy = r.planting.doy;
        for (int stage = sim::Sowing; stage <= sim::Maturity; ++stage) {
            sim::StageResult s;
            s.stage = stage;
            s.date = {year, doy};
            s.dap = doy - r.planting.doy;
            s.biomass = stage == sim::Maturity ? d.whole(0, 99999999) : d.whole(0, 99999);
            s.lai = d.number(0, 99.99, 2);
            s.thermalTime = d.whole(0, 9999);
            r.stages.push_back(s);
            doy += d.whole(0, 15);
        }
        sim::DayResult day;
        day.date = r.planting;
        day.dap = 0;
        r.days.push_back(day);
        const sim::StageResult &maturity = r.stages.back();
        r.maturityBiomass = maturity.biomass;

        const auto files = sim::buildOutputs(sim::ModelInputs{}, r);
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(n);
            QStringList lines;
            for (const std::string &l : files[std::size_t(n - 1)])
                lines << QString::fromStdString(l);
            const app::ModelOutput out = app::ScanModelOutputLines(lines);
            ASSERT_TRUE(out.maturityFound);
            EXPECT_DOUBLE_EQ(out.yield, maturity.biomass / 100.0);
            EXPECT_EQ(text(out.maturityDate), sim::dayMonth(maturity.date));
            ASSERT_TRUE(out.sowingFound);
            EXPECT_EQ(text(out.sowingDate), sim::isoDate(r.planting));
            EXPECT_DOUBLE_EQ(app::CalculationYieldFromLines(lines), maturity.biomass);
        }
    }
}
