// Variety calibration: a variety the model itself made the observations of is
// recovered from them (with and without noise, over two sowings), the same
// seed gives the same result on any number of threads, bad input is refused
// naming what is wrong, and a set the model refuses counts as impossible.
#include "base/usererror.h"
#include "data/database.h"
#include "processing/calibration.h"
#include "support/fixtures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace zarn;
using namespace zarn::processing;

namespace {

// A copy of the bundle whose last experiment (the one a season runs) is
// `code`: Delta North (9.4 degrees south, irrigated, days shorter than any
// P2O: the juvenile phase and grain filling decide the dates) or Highfield
// (51.6 degrees north: long days, the photoperiod decides flowering; the
// cold ends the season, whatever P5). Each trial is sown on its own day and
// on `laterSowing`.
struct CalibrationBundle {
    test::TempBundle bundle;
    SeasonSetup setup;
    int laterSowing = 110;
    explicit CalibrationBundle(const QString &code = "dadn9601", int later = 110)
        : laterSowing(later) {
        const QString dir = bundle.ceresPath() + "SGEXP.DIR";
        QStringList lines = QString::fromLatin1(test::bytesOf(dir)).split("\r\n");
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        QStringList moved;
        for (int i = 0; i + 2 < lines.size(); i += 3)
            if (lines[i].startsWith(code))
                moved = lines.mid(i, 3);
        for (const QString &l : moved)
            lines.removeOne(l);
        lines << moved;
        test::putBytes(dir, (lines.join("\r\n") + "\r\n").toLatin1());
        setup = ReadSeasonSetup(bundle.ceresPath(), bundle.path());
    }
    QList<CalibrationTrial> trials() const {
        return {TrialOfExperiment(setup, "Sown as set"),
                TrialOfExperiment(setup, QString("Sown on day %1").arg(laterSowing), laterSowing)};
    }
};

// The variety the observations come from.
constexpr Coefficients kTruth = {360.0, 13.2, 120.0, 520.0, 6.5, 5.2};
// A variety of larger leaves whose panicle takes the leaves' share sooner.
constexpr Coefficients kGrowthTruth = {360.0, 13.2, 120.0, 520.0, 7.4, 6.1};
// The bundled variety, the calibration's start.
constexpr Coefficients kStart = {410.0, 13.2, 120.0, 560.0, 6.5, 5.2};

// Fills each trial's observations from the model run with `truth`: flowering
// and maturity dates (moved by up to `dateNoise` days), and with `daily` the
// biomass and LAI of every 20th day (times 1 + normal noise of `relNoise`).
void observe(QList<CalibrationTrial> &trials, const Coefficients &truth, int dateNoise, bool daily,
             double relNoise, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> shift(-dateNoise, dateNoise);
    std::normal_distribution<double> rel(0.0, relNoise);
    for (CalibrationTrial &t : trials) {
        const auto sim = SimulateTrial(t, truth, daily);
        ASSERT_TRUE(sim);
        t.flowering = sim->planting.addDays(*sim->floweringDap + shift(random));
        t.maturity = sim->planting.addDays(*sim->maturityDap + shift(random));
        if (!daily)
            continue;
        t.observed.file = t.label + ".csv";
        t.observed.byDate = false;
        t.observed.variables = {"BIOMASS", "LAI"};
        const cropmodel::SeasonVariable *bio = nullptr, *lai = nullptr;
        for (const auto &v : sim->daily) {
            if (v.name == "BIOMASS")
                bio = &v;
            if (v.name == "LAI")
                lai = &v;
        }
        ASSERT_TRUE(bio && lai);
        for (std::size_t i = 0; i < bio->points.size(); i += 20)
            t.observed.rows.push_back({QDate(),
                                       bio->points[i].dap,
                                       {bio->points[i].value * (1 + rel(random)),
                                        lai->points[i].value * (1 + rel(random))}});
    }
}

CalibrationOptions options(std::initializer_list<int> estimated, int count = 300) {
    CalibrationOptions o;
    o.priors = DefaultPriors();
    for (Prior &p : o.priors)
        p.estimate = false;
    for (int c : estimated)
        o.priors[static_cast<std::size_t>(c)].estimate = true;
    // P2O is fixed at the variety's: with two sowings the observations cannot
    // tell it from P2R (the screening shows it).
    o.start = kStart;
    o.count = count;
    o.seed = 7;
    o.refineEvaluations = 60;
    o.threads = 2;
    return o;
}

} // namespace

// The recovery table: the coefficients the observations decide within 5 %
// of the truth (7 % where the dates carry +-1 day of noise: a day of thermal
// time is about 6 % of P1 at Delta North), the truth inside the posterior
// mean +- 2 SD, and the refinement never worse than the Monte Carlo's best
// set.
TEST(Calibration, RecoversAVarietyFromTheModelsOwnObservations) {
    struct Case {
        const char *name;
        const char *experiment;
        int laterSowing;
        std::vector<int> estimated;
        Coefficients truth;
        int dateNoise;
        bool daily;
        double relNoise;
        Refiner refiner;
    };
    const Case cases[] = {
        {"Delta North, P1 and P5, exact dates, BOBYQA",
         "dadn9601",
         110,
         {P1, P5},
         kTruth,
         0,
         false,
         0,
         Refiner::Bobyqa},
        {"Delta North, P1 and P5, dates +-1 day, Nelder-Mead",
         "dadn9601",
         110,
         {P1, P5},
         kTruth,
         1,
         false,
         0,
         Refiner::NelderMead},
        {"Delta North, dates +-1 day, biomass and LAI with 5 % noise",
         "dadn9601",
         110,
         {P1, P5},
         kGrowthTruth,
         1,
         true,
         0.05,
         Refiner::Bobyqa},
        {"Delta North, exact dates, biomass and LAI exact, Nelder-Mead",
         "dadn9601",
         110,
         {P1, P5},
         kGrowthTruth,
         0,
         true,
         0,
         Refiner::NelderMead},
        {"Highfield, P2R, dates +-1 day",
         "hchf9601",
         120,
         {P2R},
         {410.0, 13.2, 150.0, 560.0, 6.5, 5.2},
         1,
         false,
         0,
         Refiner::Bobyqa},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CalibrationBundle b(c.experiment, c.laterSowing);
        QList<CalibrationTrial> trials = b.trials();
        observe(trials, c.truth, c.dateNoise, c.daily, c.relNoise, 11);
        CalibrationOptions o = options({});
        for (int k : c.estimated)
            o.priors[static_cast<std::size_t>(k)].estimate = true;
        o.start = c.truth;
        for (int k : c.estimated)
            o.start[static_cast<std::size_t>(k)] = kStart[static_cast<std::size_t>(k)];
        o.refiner = c.refiner;
        if (c.daily)
            for (int k : {Correction1, Correction2}) {
                o.priors[static_cast<std::size_t>(k)].estimate = true;
                o.start[static_cast<std::size_t>(k)] = kStart[static_cast<std::size_t>(k)];
            }
        const CalibrationResult r = CalibrateVariety(trials, o);
        ASSERT_FALSE(r.cancelled);
        ASSERT_TRUE(r.phenology.ran);
        EXPECT_GE(r.phenology.refinedLogLikelihood, r.phenology.bestLogLikelihood);
        for (int k : c.estimated) {
            SCOPED_TRACE(CoefficientCode(k).toStdString());
            const std::size_t i = static_cast<std::size_t>(k);
            EXPECT_NEAR(r.final[i], c.truth[i], (c.dateNoise > 0 ? 0.07 : 0.05) * c.truth[i]);
            EXPECT_LE(std::abs(r.phenology.mean[i] - c.truth[i]), 2 * r.phenology.sd[i] + 1e-9);
        }
        EXPECT_EQ(r.final[P2O], c.truth[P2O]); // not estimated: kept
        // Agreement after is at least as good as before for every date.
        for (const VariableFit &f : r.fits)
            if (f.variable.startsWith("Flowering") || f.variable.startsWith("Maturity")) {
                EXPECT_LE(f.after.rmse, f.before.rmse + 1e-9) << f.variable.toStdString();
            }
        if (c.daily) {
            // The growth stage recovers the leaf size and the panicle's
            // share within 10 %, inside its posterior spread, and the daily
            // biomass and LAI agree better after than before.
            ASSERT_TRUE(r.growth.ran);
            EXPECT_GE(r.growth.refinedLogLikelihood, r.growth.bestLogLikelihood);
            for (int k : {Correction1, Correction2}) {
                SCOPED_TRACE(CoefficientCode(k).toStdString());
                const std::size_t i = static_cast<std::size_t>(k);
                EXPECT_NEAR(r.final[i], c.truth[i], 0.10 * c.truth[i]);
                EXPECT_LE(std::abs(r.growth.mean[i] - c.truth[i]), 2 * r.growth.sd[i] + 1e-9);
            }
            std::size_t daily = 0;
            for (const VariableFit &f : r.fits)
                if (f.variable == "BIOMASS" || f.variable == "LAI") {
                    ++daily;
                    EXPECT_GT(f.after.n, 5);
                    EXPECT_LT(f.after.rmse, f.before.rmse) << f.variable.toStdString();
                }
            EXPECT_EQ(daily, 2 * trials.size()); // per trial
        }
    }
}

// The sets are drawn before they run: the same seed gives the same result on
// one thread or two, another seed another.
TEST(Calibration, TheSameSeedGivesTheSameResultOnAnyNumberOfThreads) {
    CalibrationBundle b;
    QList<CalibrationTrial> trials = b.trials();
    observe(trials, kTruth, 0, false, 0, 1);
    CalibrationOptions o = options({P1, P5}, 60);
    o.refineEvaluations = 10;
    o.threads = 1;
    const CalibrationResult one = CalibrateVariety(trials, o);
    o.threads = 2;
    const CalibrationResult two = CalibrateVariety(trials, o);
    EXPECT_EQ(one.phenology.mean, two.phenology.mean);
    EXPECT_EQ(one.phenology.sd, two.phenology.sd);
    EXPECT_EQ(one.final, two.final);
    o.seed = 8;
    EXPECT_NE(CalibrateVariety(trials, o).phenology.mean, one.phenology.mean);
}

TEST(Calibration, RefusesBadInputNamingIt) {
    CalibrationBundle b;
    QList<CalibrationTrial> trials = b.trials();
    observe(trials, kTruth, 0, false, 0, 1);
    struct Case {
        const char *name;
        std::function<void(QList<CalibrationTrial> &, CalibrationOptions &)> change;
        const char *message;
    };
    const Case cases[] = {
        {"a count of 0", [](auto &, auto &o) { o.count = 0; }, "at least 1"},
        {"an empty prior range",
         [](auto &, auto &o) {
             o.priors[P5] = {true, 600, 600};
         },
         "prior range of P5 (degree-days beginning of grain filling to maturity) is empty"},
        {"a prior beyond the file",
         [](auto &, auto &o) {
             o.priors[P1] = {true, 100, 2000};
         },
         "P1 (degree-days emergence to end of juvenile phase) (100 to 2000) goes beyond"},
        {"a start outside its prior",
         [](auto &, auto &o) {
             o.priors[P2R] = {true, 200, 300};
         },
         "starting variety's P2R"},
        {"nothing to estimate",
         [](auto &, auto &o) {
             for (Prior &p : o.priors)
                 p.estimate = false;
         },
         "at least one coefficient"},
        {"flowering after maturity",
         [](auto &t, auto &) { t[1].flowering = t[1].maturity->addDays(3); },
         "Sown on day 110: the flowering date"},
        {"growth coefficients without daily observations",
         [](auto &, auto &o) { o.priors[Correction2].estimate = true; },
         "no trial has daily observations"},
        {"a variable the model does not simulate",
         [](auto &t, auto &) {
             t[0].observed.file = "obs.csv";
             t[0].observed.variables = {"SUGAR"};
             t[0].observed.rows.push_back({QDate(), 30, {4.0}});
         },
         "obs.csv, line 1, field \"SUGAR\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<CalibrationTrial> t = trials;
        CalibrationOptions o = options({P1, P5}, 5);
        c.change(t, o);
        try {
            CalibrateVariety(t, o);
            ADD_FAILURE() << "accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.text().contains(c.message)) << e.text().toStdString();
        }
    }
}

// A user's own model program in the crop-model directory is not what the
// calibration runs: refused, naming it; the bundled stand-in is accepted.
TEST(Calibration, RefusesToFitAnotherModelProgram) {
    CalibrationBundle b;
    EXPECT_NO_THROW(CheckCalibrationModel(b.bundle.ceresPath()));
    test::putBytes(b.bundle.ceresPath() + "sorghum.exe", "#!/bin/sh\nexit 0\n");
    try {
        CheckCalibrationModel(b.bundle.ceresPath());
        ADD_FAILURE() << "accepted";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.text().contains("sorghum.exe is not the stand-in")) << e.text().toStdString();
    }
}

// A set the model cannot simulate (here: so long a juvenile phase that the
// crop never flowers before the cold or the weather file ends the season) is impossible, not a
// crash.
TEST(Calibration, SetsTheModelRefusesCountAsImpossible) {
    CalibrationBundle b("hchf9601", 120);
    QList<CalibrationTrial> trials = b.trials();
    observe(trials, kTruth, 0, false, 0, 1);
    EXPECT_FALSE(SimulateTrial(trials[0], {999.9, 10.0, 999.0, 999.0, 6.5, 5.2}, false));
    CalibrationOptions o = options({P1, P2R, P5}, 80);
    o.priors[P2R] = {true, 100, 999};
    o.refineEvaluations = 0;
    const CalibrationResult r = CalibrateVariety(trials, o);
    EXPECT_GT(r.phenology.impossible, 0);
    EXPECT_LT(r.phenology.impossible, 80);
    EXPECT_TRUE(std::isfinite(r.phenology.bestLogLikelihood));
}

TEST(Calibration, CancelKeepsNothingHalfDone) {
    CalibrationBundle b;
    QList<CalibrationTrial> trials = b.trials();
    observe(trials, kTruth, 0, false, 0, 1);
    const CalibrationResult r =
        CalibrateVariety(trials, options({P1, P5}, 2000), [](int done, int) { return done < 50; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.fits.isEmpty());
    EXPECT_EQ(r.final, kStart);
}

// A calibration is kept (the table made on first use in a database without
// it) and reopens as it was; the calibrated variety is added to table Variety
// and written as the variety file, and a name already taken writes nothing.
TEST(Calibration, StoredResultsReopenAndTheVarietyIsSavedBesideTheOthers) {
    CalibrationBundle b;
    const QString db = b.bundle.file("Sorghum.mdb");
    {
        auto d = db::Database::open(db);
        QSqlQuery(d.connection()).exec("DROP TABLE IF EXISTS \"Calibration\"");
    }
    EXPECT_TRUE(ListCalibrations(db).isEmpty());
    QList<CalibrationTrial> trials = b.trials();
    observe(trials, kTruth, 0, false, 0, 1);
    CalibrationOptions o = options({P1, P5}, 40);
    o.refineEvaluations = 10;
    const CalibrationResult r = CalibrateVariety(trials, o);
    const int id = SaveCalibration(db, "Highfield 1996", "Amberstalk", trials, o, r);
    const QList<SavedCalibration> saved = ListCalibrations(db);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].id, id);
    EXPECT_EQ(saved[0].name, "Highfield 1996");
    EXPECT_EQ(CalibrationResultJson(LoadCalibration(db, id)), CalibrationResultJson(r));
    EXPECT_THROW(LoadCalibration(db, id + 1), UserError);

    const QString genetics = b.bundle.ceresPath() + "genetics.sg9";
    const QByteArray before = test::bytesOf(genetics);
    for (const char *taken : {"Amberstalk", " meadow gold ", "", "Ends in 7"}) {
        SCOPED_TRACE(taken);
        EXPECT_THROW(SaveCalibratedVariety(b.bundle.path(), b.bundle.ceresPath(), "Amberstalk",
                                           taken, r.final),
                     UserError);
    }
    EXPECT_EQ(test::bytesOf(genetics), before);
    const auto rowsBefore = cropmodel::ReadVarietyRows(b.bundle.path());
    const int number = SaveCalibratedVariety(b.bundle.path(), b.bundle.ceresPath(), "Amberstalk",
                                             "Amberstalk Highfield", r.final);
    const auto rows = cropmodel::ReadVarietyRows(b.bundle.path());
    ASSERT_EQ(rows.size(), rowsBefore.size() + 1);
    EXPECT_EQ(rows.back().name, "Amberstalk Highfield");
    EXPECT_EQ(rows.back().number, number);
    EXPECT_EQ(rows.back().degDaysJuvenile, r.final[P1]);
    // The file says what the model will read: the new variety.
    const CalibrationTrial t =
        TrialOfExperiment(ReadSeasonSetup(b.bundle.ceresPath(), b.bundle.path()), "x");
    for (const SeasonFile &f : t.files)
        if (f.name == t.geneticsName) {
            EXPECT_TRUE(f.bytes.contains("Amberstalk Highfield")) << f.bytes.toStdString();
        }
}

// The screening tells the coefficients the observations can decide from
// those they cannot: P5 (grain filling) moves maturity but never flowering,
// and the correction factors, which this model does not use, move nothing.
TEST(Calibration, TheScreeningSeparatesCoefficientsByWhatTheyMove) {
    CalibrationBundle b("hchf9601", 120);
    ScreeningOptions o;
    for (Prior &p : o.priors)
        p.estimate = false;
    for (int c : {P1, P2R, P5, Correction1})
        o.priors[static_cast<std::size_t>(c)].estimate = true;
    o.start = kStart;
    o.trajectories = 6;
    o.threads = 2;
    const ScreeningResult r = ScreenCoefficients(b.trials(), o);
    ASSERT_EQ(r.coefficients, (QList<int>{P1, P2R, P5, Correction1}));
    EXPECT_EQ(r.runs, 6 * 5 * 2);
    const auto mu = [&](int output, int position) {
        return r.muStar[static_cast<std::size_t>(output)][position];
    };
    EXPECT_GT(mu(ScreenFlowering, 0), 5); // P1: days over its range
    EXPECT_GT(mu(ScreenFlowering, 1), 5); // P2R under Highfield's long days
    EXPECT_EQ(mu(ScreenFlowering, 2), 0); // P5 acts after flowering
    EXPECT_GT(mu(ScreenMaturity, 2), 5);
    // the leaf size moves the biomass, never a development date
    EXPECT_EQ(mu(ScreenFlowering, 3), 0);
    EXPECT_EQ(mu(ScreenMaturity, 3), 0);
    EXPECT_GT(mu(ScreenBiomass, 3), 1);
    o.trajectories = 1;
    EXPECT_THROW(ScreenCoefficients(b.trials(), o), UserError);
}

namespace {

const QString kBatchProgram = QStringLiteral(ZARN_BUNDLE_DIR "/zarn-batch");

// zarn-batch (under mpirun with `ranks` > 0): exit status and messages.
std::pair<int, QString> runBatch(const QStringList &args, int ranks = 0) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("OMPI_ALLOW_RUN_AS_ROOT", "1");
    env.insert("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1");
    env.insert("OMPI_MCA_rmaps_base_oversubscribe", "1");
    env.insert("OMPI_MCA_btl_vader_single_copy_mechanism", "none");
    p.setProcessEnvironment(env);
    if (ranks > 0)
        p.start(QStandardPaths::findExecutable("mpirun"),
                QStringList{"-np", QString::number(ranks), "--oversubscribe", kBatchProgram} +
                    args);
    else
        p.start(kBatchProgram, args);
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput())};
}

} // namespace

// A calibration is a plan like any other: zarn-batch (and under mpirun, where
// the first rank runs it) stores the very result the window's calibration
// gives for the same seed; a bad plan is refused naming its file, line and
// key.
TEST(Calibration, APlanRunsThroughZarnBatchToTheSameResult) {
    CalibrationBundle b;
    QList<CalibrationTrial> trials = b.trials();
    observe(trials, kTruth, 0, false, 0, 1);
    const auto planText = [&](const QString &coefficients) {
        return QString("{\n  \"plan\": 1,\n  \"kind\": \"calibration\",\n"
                       "  \"program_directory\": \"%1\",\n  \"variety\": \"Amberstalk\",\n"
                       "  \"coefficients\": %2,\n  \"sets\": 60,\n  \"seed\": 7,\n"
                       "  \"refine_runs\": 10,\n  \"trials\": [\n"
                       "    {\"label\": \"%3\", \"flowering\": \"%4\", \"maturity\": \"%5\"},\n"
                       "    {\"label\": \"%6\", \"sowing_day\": 110, \"flowering\": \"%7\", "
                       "\"maturity\": \"%8\"}\n  ]\n}\n")
            .arg(b.bundle.path(), coefficients, trials[0].label,
                 trials[0].flowering->toString(Qt::ISODate),
                 trials[0].maturity->toString(Qt::ISODate), trials[1].label,
                 trials[1].flowering->toString(Qt::ISODate),
                 trials[1].maturity->toString(Qt::ISODate));
    };
    const QString plan = b.bundle.file("calibration.json");
    test::putBytes(plan, planText("{\"P1\": [150, 600], \"P5\": true}").toUtf8());

    CalibrationOptions o = options({P1, P5}, 60);
    o.refineEvaluations = 10;
    const CalibrationResult direct = CalibrateVariety(trials, o);
    const QString db = b.bundle.file("Sorghum.mdb");
    const auto same = [&](const CalibrationResult &stored) {
        EXPECT_EQ(stored.final, direct.final);
        EXPECT_EQ(stored.phenology.mean, direct.phenology.mean);
        EXPECT_EQ(stored.phenology.sd, direct.phenology.sd);
        EXPECT_EQ(stored.phenology.best, direct.phenology.best);
    };
    const auto [status, messages] = runBatch({"run", plan, "--workers", "2"});
    ASSERT_EQ(status, 0) << messages.toStdString();
    EXPECT_TRUE(messages.contains("P1")) << messages.toStdString();
    ASSERT_EQ(ListCalibrations(db).size(), 1);
    same(LoadCalibration(db, ListCalibrations(db).first().id));

    if (!QStandardPaths::findExecutable("mpirun").isEmpty()) {
        const auto [mpiStatus, mpiMessages] = runBatch({"run", plan}, 2);
        ASSERT_EQ(mpiStatus, 0) << mpiMessages.toStdString();
        ASSERT_EQ(ListCalibrations(db).size(), 2); // one run, not one per rank
        same(LoadCalibration(db, ListCalibrations(db).first().id));
        // the second rank weighed sets too
        const QRegularExpression share("rank 1: ([0-9]+)");
        const QRegularExpressionMatch m = share.match(mpiMessages);
        ASSERT_TRUE(m.hasMatch()) << mpiMessages.toStdString();
        EXPECT_GT(m.captured(1).toInt(), 0) << mpiMessages.toStdString();
    }

    const struct {
        QString coefficients;
        const char *message;
    } bad[] = {
        {"{\"P1\": [600, 150]}", "prior range of P1"},
        {"{\"P9\": true}", "line 6, key \"coefficients/P9\""},
        {"{\"P1\": \"wide\"}", "line 6, key \"coefficients/P1\""},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.message);
        test::putBytes(plan, planText(c.coefficients).toUtf8());
        const auto [refused, why] = runBatch({"run", plan});
        EXPECT_EQ(refused, 3);
        EXPECT_TRUE(why.contains(c.message)) << why.toStdString();
    }
    EXPECT_EQ(ListCalibrations(db).size(),
              QStandardPaths::findExecutable("mpirun").isEmpty() ? 1 : 2);
}
