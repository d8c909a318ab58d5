#include "base/csvfile.h"
#include "base/textfiles.h"
#include "base/usererror.h"
#include "cropfiles/layouts.h"
#include "cropmodel/experiments.h"
#include "cropmodel/weather.h"
#include "data/database.h"
#include "processing/calculation.h"
#include "processing/seasonal.h"
#include "processing/seasonalrunner.h"
#include "support/fixtures.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::processing;

namespace {

const QStringList kVarieties{"Amberstalk", "Meadow Gold", "Riverbend Tall"};

// The bundle with the station file of 1996 stored for its default site.
struct SeasonBundle {
    test::TempBundle bundle;
    QString db = bundle.file("Sorghum.mdb");
    QList<cropmodel::DailyWeather> stored;
    SeasonBundle() {
        cropmodel::ImportStationFile(bundle.file("HCHFWS96.W01"), db, "HC", "HF", 96, false);
        stored = cropmodel::ReadSiteWeather(db, "HC", "HF");
    }
    SharedState state() const {
        SharedState s;
        s.gLandName = "Home Farm North";
        s.gCalculationsStored = 1; // the sample calculation
        s.gCurrencyType = "$";
        return s;
    }
    SeasonalPlan plan(const QList<Treatment> &treatments, int years, bool useStored = false) {
        SeasonalPlan p;
        p.setup = ReadSeasonSetup(bundle.ceresPath(), bundle.path());
        p.modelProgram = findFile(bundle.ceresPath(), "sorghum.exe");
        p.treatments = treatments;
        p.weather = MakeSeasonWeather(stored, "HF", useStored, years, 1);
        const SharedState s = state();
        for (const Treatment &t : treatments)
            p.chains << LoadSeasonChain(db, s, CalculationFigures{},
                                        t.variety.value_or("Amberstalk"));
        return p;
    }
};

// Runs the plan to its end (or to `cancelAfter` seasons) in the event loop.
QList<SeasonRecord> runPlan(SeasonalRunner &runner, const SeasonalPlan &plan,
                            int cancelAfter = -1) {
    QEventLoop loop;
    QObject::connect(&runner, &SeasonalRunner::finished, &loop, &QEventLoop::quit);
    QObject::connect(&runner, &SeasonalRunner::progressed, &loop, [&](int done, int) {
        if (done == cancelAfter) {
            runner.cancel();
            loop.quit();
        }
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    runner.start(plan);
    loop.exec();
    return runner.records();
}

} // namespace

TEST(SeasonalAnalysis, TreatmentsAreEveryCombinationWithCheckedValues) {
    const QList<Treatment> t = Treatments({{SeasonFactor::SowingDay, {"100", " 130"}},
                                           {SeasonFactor::Irrigation, {"none", "Automatic"}}},
                                          kVarieties);
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t[0].label, "Sowing day 100, Irrigation none");
    EXPECT_EQ(t[3].label, "Sowing day 130, Irrigation automatic");
    EXPECT_EQ(ShortLabel(t[3]), "130 / auto"); // for chart labels
    EXPECT_EQ(*t[1].sowingDay, 100);
    EXPECT_TRUE(*t[1].irrigated);
    EXPECT_EQ(Treatments({}, kVarieties).first().label, "Experiment as set");
    EXPECT_EQ(ShortLabel(Treatments({}, kVarieties).first()), "as set");
    EXPECT_EQ(*Treatments({{SeasonFactor::Variety, {"meadow gold"}}}, kVarieties)[0].variety,
              "Meadow Gold");

    const struct {
        FactorLevels levels;
        const char *named;
    } bad[] = {
        {{SeasonFactor::SowingDay, {"0"}}, "\"0\""},
        {{SeasonFactor::SowingDay, {"367"}}, "\"367\""},
        {{SeasonFactor::SowingDay, {"1oo"}}, "\"1oo\""},
        {{SeasonFactor::Density, {"-6"}}, "\"-6\""},
        {{SeasonFactor::Density, {"0.00001"}}, "\"0.00001\""},
        {{SeasonFactor::Density, {"1e-320"}}, "\"1e-320\""},
        {{SeasonFactor::Irrigation, {"sometimes"}}, "\"sometimes\""},
        {{SeasonFactor::Variety, {"Tall Fescue"}}, "\"Tall Fescue\""},
        {{SeasonFactor::SowingDay, {"100", "100"}}, "given twice"},
        {{SeasonFactor::Density, {" ", ""}}, "no values"},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.named);
        try {
            Treatments({c.levels}, kVarieties);
            FAIL() << "accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.text().contains(c.named)) << e.text().toStdString();
        }
    }
    EXPECT_THROW(
        Treatments({{SeasonFactor::Density, {"6"}}, {SeasonFactor::Density, {"12"}}}, kVarieties),
        UserError);
}

// A season whose output is garbage (a maturity biomass that is no number, is
// negative or beyond any crop) is not simulated, with the reason: it must
// never be carried through the chain as a harvest.
TEST(SeasonalAnalysis, AGarbageOutputIsNotASimulatedSeason) {
    QTemporaryDir dir;
    const QString scratch = dir.path() + "/";
    const struct {
        const char *biomass;
        const char *reason;
    } cases[] = {{"nan", "not a number"},
                 {"abc", "not a number"},
                 {"-500", "negative"},
                 {"9e99", "beyond"},
                 {"1512", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.biomass);
        writeLinesAt(scratch + "OUT1.SG",
                     {"         Planting date   : 1996-04-09",
                      "28 AUG  241  PHYSIOLOGICAL MATURITY  " +
                          QString(c.biomass).rightJustified(8) + "   1.60   100      1800"});
        const SeasonOutcome o = ReadSeasonOutcome(scratch, 1996, 1996, 0, false, "");
        EXPECT_EQ(o.simulated, *c.reason == 0);
        if (o.simulated)
            EXPECT_DOUBLE_EQ(o.biomass, 15.12);
        else
            EXPECT_TRUE(o.message.contains(c.reason)) << o.message.toStdString();
    }
}

// The fields allow millions of combinations: too many are refused at once,
// naming the factor that makes them too many, before any is built.
TEST(SeasonalAnalysis, TooManyTreatmentsAreRefusedNamingTheFactor) {
    QStringList days, densities;
    for (int d = 1; d <= 366; ++d)
        days << QString::number(d);
    for (int k = 1; k <= 5000; ++k)
        densities << QString::number(0.1 + k * 0.0001, 'f', 4);
    const struct {
        QList<FactorLevels> factors;
        const char *named;
    } cases[] = {
        {{{SeasonFactor::Density, densities}}, "Plant density has 5000 values"},
        {{{SeasonFactor::SowingDay, days}, {SeasonFactor::Density, densities.mid(0, 50)}},
         "Plant density has 50 values"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.named);
        try {
            Treatments(c.factors, kVarieties);
            FAIL() << "accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.text().contains(c.named)) << e.text().toStdString();
        }
    }
    EXPECT_EQ(Treatments({{SeasonFactor::SowingDay, days}}, kVarieties).size(), 366);
}

TEST(SeasonalAnalysis, SpreadAndBestTreatmentsByHand) {
    const Spread s = SpreadOf({4, 1, 3, 2, 5});
    EXPECT_EQ(s.n, 5);
    EXPECT_DOUBLE_EQ(s.mean, 3);
    EXPECT_NEAR(s.sd, 1.5811388, 1e-6);
    EXPECT_DOUBLE_EQ(s.min, 1);
    EXPECT_DOUBLE_EQ(s.max, 5);
    EXPECT_DOUBLE_EQ(s.percentiles[0], 1.4); // 10 %: 1 + 0.4 x (2 - 1)
    EXPECT_DOUBLE_EQ(s.percentiles[2], 3);
    EXPECT_DOUBLE_EQ(s.percentiles[4], 4.6);
    EXPECT_EQ(SpreadOf({}).n, 0);

    // Treatment 0 has the higher mean, treatment 1 the steadier balance.
    QList<SeasonRecord> records;
    const double balances[2][5] = {{-50, 10, 200, 210, 220}, {90, 95, 100, 105, 110}};
    for (int t = 0; t < 2; ++t)
        for (double b : balances[t]) {
            SeasonRecord r;
            r.treatment = t;
            r.outcome.simulated = true;
            r.products.balance = b;
            r.products.margin = b;
            records << r;
        }
    SeasonRecord failed;
    failed.treatment = 1;
    records << failed;
    const QList<TreatmentSummary> sum = Summarise(records, 3);
    EXPECT_EQ(sum[1].seasons, 6);
    EXPECT_EQ(sum[1].simulated, 5);
    EXPECT_EQ(sum[2].simulated, 0);
    const BestTreatments best = Best(sum);
    EXPECT_EQ(best.byMean, 0);
    EXPECT_EQ(best.by8Of10, 1);
    EXPECT_EQ(RankByMargin(sum), (QList<int>{0, 1}));
}

// The risk beside a treatment's mean margin, on ten seasons worked by hand:
// two losses in ten; the 10th percentile between the two lowest margins
// (-300 + 0.9 x 200); mean margin 200 over a mean irrigation of 100 mm.
TEST(SeasonalAnalysis, RiskOfTheMarginByHand) {
    const QList<double> margins = {600, -300, 50, 400, -100, 250, 100, 500, 200, 300};
    const QList<double> irrigation = {150, 0, 100, 200, 50, 100, 100, 100, 100, 100};
    const MarginRisk risk = RiskOf(margins, irrigation);
    EXPECT_EQ(risk.seasons, 10);
    EXPECT_DOUBLE_EQ(risk.lossProbability, 0.2);
    EXPECT_DOUBLE_EQ(risk.p10, -120);
    EXPECT_DOUBLE_EQ(risk.meanIrrigationMm, 100);
    ASSERT_TRUE(risk.marginPerMm.has_value());
    EXPECT_DOUBLE_EQ(*risk.marginPerMm, 2);

    // No irrigation: no margin per mm; a margin not known is left out.
    const MarginRisk dry = RiskOf({-10, 30, std::nan("")}, {0, 0, 0});
    EXPECT_EQ(dry.seasons, 2);
    EXPECT_DOUBLE_EQ(dry.lossProbability, 0.5);
    EXPECT_FALSE(dry.marginPerMm.has_value());
    EXPECT_EQ(RiskOf({}, {}).seasons, 0);
}

// Seasons stored before their full costs were worked out read back with
// the margin not known (left out of every margin figure, blank in the
// export); the next analysis adds the columns to the older table.
TEST(SeasonalAnalysis, SeasonsStoredBeforeFullCostsReadBackWithoutAMargin) {
    test::TempBundle bundle;
    const QString db = bundle.file("Sorghum.mdb");
    {
        auto d = db::Database::open(db);
        QSqlQuery q(d.connection());
        ASSERT_TRUE(q.exec("DROP TABLE IF EXISTS \"SeasonalRun\""));
        ASSERT_TRUE(q.exec("DROP TABLE IF EXISTS \"SeasonalAnalysis\""));
        ASSERT_TRUE(q.exec("CREATE TABLE \"SeasonalAnalysis\" (\"AnalysisID\" INTEGER, \"Name\" "
                           "TEXT, \"Created\" TEXT, \"Experiment\" TEXT, \"Weather\" TEXT, "
                           "\"Seed\" INTEGER, \"Treatments\" TEXT)"));
        ASSERT_TRUE(q.exec("CREATE TABLE \"SeasonalRun\" (\"AnalysisID\" INTEGER, "
                           "\"TreatmentNumber\" INTEGER, \"Treatment\" TEXT, \"Year\" INTEGER, "
                           "\"Simulated\" INTEGER, \"Message\" TEXT, \"Biomass\" REAL, "
                           "\"MaturityDate\" TEXT, \"DryYield\" REAL, \"Ethanol\" REAL, "
                           "\"Electricity\" REAL, \"Revenue\" REAL, \"Costs\" REAL, "
                           "\"Balance\" REAL)"));
        ASSERT_TRUE(q.exec("INSERT INTO \"SeasonalAnalysis\" VALUES (1, 'Old', "
                           "'2026-01-01T00:00:00', 'X', 'w', 1, 'Experiment as set\t\t\t\t')"));
        ASSERT_TRUE(q.exec("INSERT INTO \"SeasonalRun\" VALUES (1, 0, 'Experiment as set', 1996, "
                           "1, '', 11.5, '1996-09-02', 839, 213630, 794, 181016.5, 35090, "
                           "145926.5)"));
    }
    const SeasonalAnalysis old = LoadSeasonalAnalysis(db, 1);
    ASSERT_EQ(old.seasons.size(), 1);
    EXPECT_TRUE(std::isnan(old.seasons[0].products.margin));
    const QList<TreatmentSummary> sum = Summarise(old.seasons, 1);
    EXPECT_EQ(sum[0].spread[Balance].n, 1);
    EXPECT_EQ(sum[0].spread[Margin].n, 0);
    EXPECT_EQ(sum[0].risk.seasons, 0);
    EXPECT_EQ(Best(sum).byMean, -1);
    const QStringList header = SeasonCsvHeader();
    EXPECT_EQ(SeasonCsvRows(old)[0][header.indexOf("full-cost margin")], "");

    SeasonalAnalysis next = old;
    next.seasons[0].products.margin = -1200;
    next.seasons[0].products.fullCost = 182216.5;
    next.seasons[0].outcome.irrigationMm = 300;
    const int id = SaveSeasonalAnalysis(db, next);
    const SeasonalAnalysis back = LoadSeasonalAnalysis(db, id);
    EXPECT_EQ(back.seasons[0].products.margin, -1200);
    EXPECT_EQ(back.seasons[0].outcome.irrigationMm, 300);
    EXPECT_TRUE(std::isnan(LoadSeasonalAnalysis(db, 1).seasons[0].products.margin));
}

// A season is written into its own scratch copy: the user's files stay as
// they were, and the season's weather, sowing, density, irrigation and
// variety are in the copy.
TEST(SeasonalAnalysis, ASeasonIsPreparedInAScratchCopyWithItsTreatment) {
    SeasonBundle b;
    const QString ceres = b.bundle.ceresPath();
    const QByteArray managementBefore = test::bytesOf(ceres + "CROPMAN.sg8");
    const QByteArray weatherBefore = test::bytesOf(ceres + "HCHF0408.W96");

    const SeasonSetup setup = ReadSeasonSetup(ceres, b.bundle.path());
    EXPECT_EQ(setup.experimentYear, 1996);
    EXPECT_EQ(setup.weatherCode, "HCHF");
    Treatment t;
    t.sowingDay = 130;
    t.irrigated = false;
    t.density = 6;
    t.variety = "Meadow Gold";
    const SeasonWeather w = MakeSeasonWeather(b.stored, "HF", false, 3, 9);
    QTemporaryDir scratch;
    PrepareSeason(setup, t, w, w.years[1], scratch.path() + "/");
    const QString dir = scratch.path() + "/";

    const QStringList management = readLines(dir, "CROPMAN.SG8");
    EXPECT_EQ(management[1].mid(1, 3), "122"); // start day kept 8 days before sowing
    EXPECT_EQ(management[1].mid(5, 3), "130");
    EXPECT_EQ(management[1].mid(9, 6), "006.00");
    EXPECT_EQ(management[1].mid(29, 2), "01");
    EXPECT_EQ(management[1].mid(32), setup.managementLines[1].mid(32));
    EXPECT_TRUE(readLines(dir, "genetics.sg9")[0].contains("Meadow Gold"));

    // Two years under 1996 and 1997, day by day from the generated source.
    const QStringList weather = readLines(dir, "HCHF0408.W96");
    EXPECT_EQ(weather[0], setup.weatherHeader);
    EXPECT_EQ(weather.size(), 1 + 366 + 365);
    // Generated days start on 1 January 2001.
    const cropmodel::DailyWeather &source = w.days[QDate(2001, 1, 1).daysTo(QDate(2002, 3, 1))];
    EXPECT_EQ(source.date, QDate(2002, 3, 1));
    EXPECT_EQ(weather[1 + 60], cropmodel::WeatherFileLine("HCHF", QDate(1996, 3, 1), source));
    EXPECT_TRUE(weather[1 + 59].startsWith("HCHF 96 60")); // 29 Feb 1996 repeats the 28th
    EXPECT_EQ(weather[1 + 59].mid(10), weather[1 + 58].mid(10));
    EXPECT_TRUE(weather.last().startsWith("HCHF 97 365"));
    // Every line is WeatherFileLine's, for generated and stored years alike.
    for (const SeasonWeather &source : {w, MakeSeasonWeather(b.stored, "HF", true, 0, 1)})
        for (int year : source.years) {
            SCOPED_TRACE(year);
            QStringList expected{setup.weatherHeader};
            for (int offset = 0; offset < 2; ++offset)
                for (QDate day(1996 + offset, 1, 1); day.year() == 1996 + offset;
                     day = day.addDays(1)) {
                    QDate from(year + offset, day.month(), day.day());
                    if (!from.isValid())
                        from = QDate(year + offset, 2, 28);
                    const auto found = std::find_if(
                        source.days.begin(), source.days.end(),
                        [&](const cropmodel::DailyWeather &d) { return d.date == from; });
                    if (found == source.days.end())
                        break;
                    expected << cropmodel::WeatherFileLine("HCHF", day, *found);
                }
            EXPECT_EQ(SeasonWeatherFile(setup, source, year), joinLines(expected));
        }
    // Values at the edges of the places' rounding come out as WeatherFileLine
    // writes them: halves, values just below a half, signs that round away,
    // carries into a new place, tiny and huge values.
    {
        const double edges[] = {0.05,       0.15,     0.25,
                                0.35,       1.005,    2.675,
                                0.045,      -0.04,    -0.05,
                                -0.06,      9.95,     99.95,
                                999.95,     1e-20,    -1e-20,
                                1.45,       123.45,   2.5,
                                -2.5,       1e-7,     5e-324,
                                0.3,        1 / 3.,   12345.6,
                                1e13 + .05, 9.999999, 0.049999999999999996,
                                -0.0,       1e15,     -999.96,
                                0.1 + 0.2};
        SeasonWeather edge = w;
        const int firstDay = static_cast<int>(QDate(2001, 1, 1).daysTo(QDate(w.years[0], 1, 1)));
        int k = 0;
        for (double v : edges) {
            cropmodel::DailyWeather &d = edge.days[firstDay + k++];
            d.radiation = v;
            d.maximum = -v;
            d.minimum = v * 10;
            d.rainfall = v / 10;
        }
        const QList<QByteArray> lines = SeasonWeatherFile(setup, edge, w.years[0]).split('\n');
        for (std::size_t i = 0; i < std::size(edges); ++i) {
            const cropmodel::DailyWeather &d = edge.days[firstDay + static_cast<qsizetype>(i)];
            SCOPED_TRACE(edges[i]);
            EXPECT_EQ(lines[static_cast<qsizetype>(1 + i)].trimmed(),
                      cropmodel::WeatherFileLine("HCHF",
                                                 QDate(1996, 1, 1).addDays(static_cast<int>(i)), d)
                          .toLatin1());
        }
    }
    EXPECT_TRUE(QFile::exists(dir + "SGEXP.DIR"));

    EXPECT_EQ(test::bytesOf(ceres + "CROPMAN.sg8"), managementBefore);
    EXPECT_EQ(test::bytesOf(ceres + "HCHF0408.W96"), weatherBefore);
}

// A season runs the files "Run Model" runs: fields of the experiment left
// blank are the files of their usual names (the soil profile above all, or
// the model would run on its default soil), and a needed file that cannot be
// found stops the analysis naming it.
TEST(SeasonalAnalysis, ASeasonTakesTheUsualFilesForBlankFieldsAndNamesAMissingOne) {
    SeasonBundle b;
    const QString ceres = b.bundle.ceresPath();
    namespace x = cropfiles::experiment;
    cropmodel::ExperimentRecord e = cropmodel::ReadExperiments(ceres).back();
    const auto blank = [](QString &line, int start, int width) {
        line = line.leftJustified(start - 1 + width, u' ');
        line.replace(start - 1, width, QString(width, u' '));
    };
    blank(e.line1, cropfiles::start(x::kLine1, x::File2), x::kLine1[x::File2].width);
    for (const auto field : {x::File4, x::File6})
        blank(e.line2, cropfiles::start(x::kLine2, field), x::kLine2[field].width);
    cropmodel::ReplaceExperiment(ceres, e);

    const SeasonSetup setup = ReadSeasonSetup(ceres, b.bundle.path());
    Treatment t;
    t.sowingDay = 130;
    t.variety = "Meadow Gold";
    const SeasonWeather w = MakeSeasonWeather(b.stored, "HF", false, 2, 9);
    QTemporaryDir scratch;
    const QString dir = scratch.path() + "/";
    PrepareSeason(setup, t, w, w.years[0], dir);
    EXPECT_EQ(test::bytesOf(dir + "sprofile.sg2"), test::bytesOf(ceres + "sprofile.sg2"));
    EXPECT_EQ(readLines(dir, "CROPMAN.sg8")[1].mid(5, 3), "130");
    EXPECT_TRUE(readLines(dir, "genetics.sg9")[0].contains("Meadow Gold"));

    ASSERT_TRUE(QFile::remove(ceres + "sprofile.sg2"));
    try {
        ReadSeasonSetup(ceres, b.bundle.path());
        FAIL() << "the analysis would run without the soil profile";
    } catch (const UserError &err) {
        EXPECT_TRUE(err.text().contains("sprofile.sg2")) << err.text().toStdString();
    }
}

// The experiment's two-digit year is read by the rule the model reads it by,
// so the seasons' weather is written under the year the model simulates.
TEST(SeasonalAnalysis, TheExperimentYearIsTheYearTheModelRuns) {
    SeasonBundle b;
    const QString ceres = b.bundle.ceresPath();
    QByteArray sgexp = test::bytesOf(ceres + "SGEXP.DIR");
    ASSERT_EQ(sgexp.count("hchf9601"), 1);
    test::putBytes(ceres + "SGEXP.DIR", sgexp.replace("hchf9601", "hchf3501"));
    EXPECT_EQ(ReadSeasonSetup(ceres, b.bundle.path()).experimentYear, 2035);
}

TEST(SeasonalAnalysis, WeatherNeedsAWholeStoredYear) {
    QList<cropmodel::DailyWeather> days;
    for (QDate d(1996, 1, 1); d < QDate(1996, 7, 1); d = d.addDays(1))
        days << cropmodel::DailyWeather{d, 20, 10, 0, 15};
    for (bool useStored : {true, false}) {
        SCOPED_TRACE(useStored);
        try {
            MakeSeasonWeather(days, "HF", useStored, 30, 1);
            FAIL() << "accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.text().contains("HF")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("whole year")) << e.text().toStdString();
        }
    }
}

// The whole path with the stand-in model: seasons in parallel, each biomass
// carried through the calculation, the analysis stored, read back and
// exported; the exported biomass recomputes to the exported products.
TEST(SeasonalAnalysis, SeasonsRunThroughTheModelAndTheChainAndAreStored) {
    SeasonBundle b;
    const QList<Treatment> treatments =
        Treatments({{SeasonFactor::Irrigation, {"none", "automatic"}}}, kVarieties);
    const SeasonalPlan plan = b.plan(treatments, 4);
    SeasonalRunner runner;
    const QList<SeasonRecord> records = runPlan(runner, plan);
    ASSERT_EQ(records.size(), 8);
    EXPECT_FALSE(runner.isRunning());
    int simulated = 0;
    for (const SeasonRecord &r : records) {
        SCOPED_TRACE(r.year);
        if (!r.outcome.simulated)
            continue;
        ++simulated;
        EXPECT_GT(r.outcome.biomass, 0);
        ASSERT_TRUE(r.outcome.maturity.has_value());
        EXPECT_GT(r.outcome.maturity->month(), 4);
        EXPECT_GT(r.products.ethanolLitres, 0);
    }
    EXPECT_GE(simulated, 6) << records.first().outcome.message.toStdString();
    const QList<TreatmentSummary> sum = Summarise(records, 2);
    EXPECT_GE(sum[1].spread[Biomass].mean, sum[0].spread[Biomass].mean); // water never hurts

    SeasonalAnalysis a;
    a.name = "Irrigation";
    a.created = "2026-12-13T07:00:00";
    a.experiment = plan.setup.experiment.code();
    a.weather = plan.weather.description;
    a.seed = 1;
    a.treatments = treatments;
    a.seasons = records;
    {
        // A database made before seasonal analyses gets the tables on first use.
        auto d = db::Database::open(b.db);
        QSqlQuery q(d.connection());
        ASSERT_TRUE(q.exec("DROP TABLE \"SeasonalRun\""));
        ASSERT_TRUE(q.exec("DROP TABLE \"SeasonalAnalysis\""));
    }
    EXPECT_TRUE(ListSeasonalAnalyses(b.db).isEmpty());
    const int id = SaveSeasonalAnalysis(b.db, a);
    ASSERT_EQ(ListSeasonalAnalyses(b.db).size(), 1);
    const SeasonalAnalysis back = LoadSeasonalAnalysis(b.db, id);
    ASSERT_EQ(back.seasons.size(), records.size());
    EXPECT_EQ(back.treatments[1].label, "Irrigation automatic");
    EXPECT_TRUE(*back.treatments[1].irrigated);
    EXPECT_DOUBLE_EQ(back.seasons[3].products.balance, records[3].products.balance);

    const QList<QStringList> rows = SeasonCsvRows(back);
    const QStringList header = SeasonCsvHeader();
    for (const QStringList &row : rows) {
        if (row[2] != "yes")
            continue;
        const double biomass = row[header.indexOf("biomass (t/ha)")].toDouble();
        const SeasonProducts again = CarrySeason(plan.chains[0], biomass);
        // The calculation's own steps, from the exported biomass.
        const SeasonData &data = plan.chains[0].data;
        ProductInputs in;
        in.yieldPerHectare = biomass;
        in.landArea = plan.chains[0].landArea;
        in.sugarPercent = data.variety.sugarPercent;
        in.fibrePercent = data.variety.fibrePercent;
        in.moisturePercent = data.variety.moisturePercent;
        in.steamBagasseRatio = data.steamBagasseRatio;
        in.moistBagasseEnergy = data.moistBagasseEnergy;
        const Products p = products(in);
        RevenueInputs r;
        r.ethanolPrice = data.reference.ethanolPrice;
        r.electricityPrice = data.reference.electricityPrice;
        r.ethanolLitres = p.ethanolLitres;
        r.electricityMWh = p.electricityMWh;
        r.labourCostTotal = again.costs; // the calculation's process totals
        const int balance =
            header.indexOf("process balance (labour and energy of the calculation only)");
        ASSERT_GE(balance, 0);
        EXPECT_EQ(csvNumber(revenue(r).balance), row[balance]);
        EXPECT_EQ(products(in).ethanolLitres, row[header.indexOf("ethanol (l)")].toDouble());
        EXPECT_EQ(csvNumber(again.balance), row[balance]);
        EXPECT_EQ(
            again.costs,
            row[header.indexOf("process costs (labour and energy of the calculation)")].toDouble());

        // The full-cost margin of the season's own yield, water and nitrogen
        // is the season economics' for the same season: one code path.
        SeasonQuantities q;
        q.yieldPerHectare = biomass;
        q.landArea = plan.chains[0].landArea;
        q.irrigationMm = row[header.indexOf("irrigation (mm)")].toDouble();
        q.nitrogenKgPerHa = row[header.indexOf("nitrogen (kg N/ha)")].toDouble();
        const Season season = CostSeason(data, q, plan.chains[0].cost);
        EXPECT_EQ(csvNumber(season.fullCostMargin), row[header.indexOf("full-cost margin")]);
        EXPECT_NEAR(SeasonIndicators(season, {}, EconomicsOptions{}).balance, season.fullCostMargin,
                    1e-6);
    }
    // Automatic irrigation waters the crop and pays for it: each irrigated
    // season's margin is lower than the same yield unirrigated by exactly its
    // water and pumping.
    int irrigated = 0;
    for (const SeasonRecord &r : back.seasons) {
        if (!r.outcome.simulated || r.treatment != 1 || r.outcome.irrigationMm <= 0)
            continue;
        ++irrigated;
        SeasonOutcome dry = r.outcome;
        dry.irrigationMm = 0;
        const double perMmHa =
            plan.chains[1].cost.prices.waterPrice +
            plan.chains[1].cost.prices.pumpingKWhPerMmHa * plan.chains[1].cost.prices.pumpingPrice;
        EXPECT_NEAR(CarrySeason(plan.chains[1], dry).margin - r.products.margin,
                    r.outcome.irrigationMm * plan.chains[1].landArea * perMmHa, 1e-6);
    }
    EXPECT_GT(irrigated, 0);
}

// Seasons the model refuses are "not simulated" with its words; a model that
// hangs is stopped after the time limit; Cancel leaves no scratch files.
TEST(SeasonalAnalysis, RefusedHungAndCancelledSeasonsLeaveNothingBehind) {
    SeasonBundle b;
    // Scratch roots go to a directory of this test's own, so seasons run by
    // other tests at the same time are not counted.
    QTemporaryDir scratchParent;
    const auto leftovers = [&] {
        return QDir(scratchParent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    };

    // Sown on day 330 of the only stored year: the weather ends first.
    SeasonalPlan late =
        b.plan(Treatments({{SeasonFactor::SowingDay, {"330"}}}, kVarieties), 0, true);
    SeasonalRunner runner;
    QList<SeasonRecord> records = runPlan(runner, late);
    ASSERT_EQ(records.size(), 1);
    EXPECT_FALSE(records[0].outcome.simulated);
    EXPECT_FALSE(records[0].outcome.message.isEmpty());

    QTemporaryDir bin;
    const QString hang = bin.path() + "/hang.sh";
    test::putBytes(hang, "#!/bin/sh\nexec sleep 30\n");
    QFile::setPermissions(hang, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SeasonalPlan hung = b.plan(Treatments({}, kVarieties), 2);
    hung.modelProgram = hang;
    hung.timeLimitMs = 300;
    records = runPlan(runner, hung);
    ASSERT_EQ(records.size(), 2);
    EXPECT_FALSE(records[1].outcome.simulated);
    EXPECT_TRUE(records[1].outcome.message.contains("stopped"))
        << records[1].outcome.message.toStdString();

    SeasonalPlan many = b.plan(Treatments({}, kVarieties), 40);
    many.way = ModelWay::OutsideProcess; // scratch copies, as for a user's own model
    many.parallel = 2;
    many.scratchParent = scratchParent.path();
    QObject::connect(&runner, &SeasonalRunner::progressed, [&](int done, int) {
        if (done == 1) { // the scratch root is there while seasons run
            EXPECT_EQ(leftovers(), 1);
        }
    });
    records = runPlan(runner, many, 3);
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(leftovers(), 0);
    EXPECT_TRUE(ListSeasonalAnalyses(b.db).isEmpty());
}
