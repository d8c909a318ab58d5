// Headless analyses from a plan: plans refused before anything runs, the
// same stored seasons whichever way they run (the window's engine, the local
// pool, one process per season, zarn-batch under mpirun), a run killed at any
// point resumed to the result of an uninterrupted one, a rank killed mid-run.
#include "base/csvfile.h"
#include "base/usererror.h"
#include "cropmodel/weather.h"
#include "data/database.h"
#include "processing/batchplan.h"
#include "processing/batchrun.h"
#include "processing/seasonalrunner.h"
#include "processing/supplyrun.h"
#include "support/fixtures.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::processing;

namespace {

const QString kBatchProgram = QStringLiteral(ZARN_BUNDLE_DIR "/zarn-batch");

// A copy of the bundle with the station file of 1996 stored for its default
// site, and plans written beside it.
struct BatchBundle {
    test::TempBundle bundle;
    QString db = bundle.file("Sorghum.mdb");
    BatchBundle() {
        cropmodel::ImportStationFile(bundle.file("HCHFWS96.W01"), db, "HC", "HF", 96, false);
    }
    // A plan of `years` generated years over irrigation none and automatic;
    // `extra` adds or replaces keys (a JSON fragment ending in a comma).
    QString plan(int years, const QString &extra = QString(), const QString &name = "plan.json") {
        const QString text =
            QStringLiteral("{\n  \"plan\": 1,\n  \"program_directory\": \"%1\",\n"
                           "  \"site\": {\"institute\": \"HC\", \"site\": \"HF\"},\n"
                           "  \"land\": \"Home Farm North\",\n  \"calculation\": 1,\n"
                           "  \"currency\": \"$\",\n  \"variety\": \"Amberstalk\",\n%2"
                           "  \"weather\": {\"years\": %3, \"seed\": 5},\n"
                           "  \"factors\": [{\"factor\": \"Irrigation\", \"values\": "
                           "[\"none\", \"automatic\"]}]\n}\n")
                .arg(bundle.path(), extra)
                .arg(years);
        test::putBytes(bundle.file(name), text.toUtf8());
        return bundle.file(name);
    }
    QList<SavedAnalysis> analyses() const { return ListSeasonalAnalyses(db); }
    // Seasons stored so far, read without waiting on the run's lock (a
    // reader that waited could see the run finish before it looked).
    int seasonRows(const char *table = "SeasonalRun") const {
        int rows = 0;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "rows-poll");
            d.setDatabaseName(db);
            d.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0");
            if (d.open()) {
                QSqlQuery q(d);
                if (q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) && q.next())
                    rows = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase("rows-poll");
        return rows;
    }
};

QList<SeasonRecord> runWindowEngine(const SeasonalPlan &plan) {
    SeasonalRunner runner;
    QEventLoop loop;
    QObject::connect(&runner, &SeasonalRunner::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    runner.start(plan);
    loop.exec();
    return runner.records();
}

SeasonalPlan windowPlanOf(const SeasonWork &work, ModelWay way) {
    SeasonalPlan p;
    p.setup = work.setup;
    p.modelProgram = work.modelProgram;
    p.way = way;
    p.treatments = work.treatments;
    p.weather = work.weather;
    p.chains = work.chains;
    return p;
}

// Every value of every season, in order.
void expectSameSeasons(const QList<SeasonRecord> &a, const QList<SeasonRecord> &b,
                       const char *what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].treatment, b[i].treatment);
        EXPECT_EQ(a[i].year, b[i].year);
        EXPECT_EQ(a[i].outcome.simulated, b[i].outcome.simulated);
        EXPECT_EQ(a[i].outcome.message, b[i].outcome.message);
        EXPECT_EQ(a[i].outcome.biomass, b[i].outcome.biomass);
        EXPECT_EQ(a[i].outcome.maturity, b[i].outcome.maturity);
        EXPECT_EQ(a[i].products.ethanolLitres, b[i].products.ethanolLitres);
        EXPECT_EQ(a[i].products.electricityMWh, b[i].products.electricityMWh);
        EXPECT_EQ(a[i].products.balance, b[i].products.balance);
        EXPECT_EQ(a[i].products.costs, b[i].products.costs);
        EXPECT_EQ(a[i].outcome.irrigationMm, b[i].outcome.irrigationMm);
        EXPECT_TRUE(a[i].products.margin == b[i].products.margin ||
                    (std::isnan(a[i].products.margin) && std::isnan(b[i].products.margin)));
    }
}

struct Finished {
    int status = -1;
    QString errors;
};

QProcessEnvironment batchEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Open MPI refuses root unless told (CI runs as root), and the machine
    // may have fewer cores than ranks.
    env.insert("OMPI_ALLOW_RUN_AS_ROOT", "1");
    env.insert("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1");
    env.insert("OMPI_MCA_rmaps_base_oversubscribe", "1");
    env.insert("OMPI_MCA_btl_vader_single_copy_mechanism", "none");
    return env;
}

// Starts zarn-batch (under mpirun with `ranks` > 0).
void startBatch(QProcess &p, const QStringList &args, int ranks = 0) {
    p.setProcessEnvironment(batchEnvironment());
    if (ranks > 0)
        p.start(QStandardPaths::findExecutable("mpirun"),
                QStringList{"-np", QString::number(ranks), "--oversubscribe", kBatchProgram} +
                    args);
    else
        p.start(kBatchProgram, args);
    p.waitForStarted();
}

Finished finish(QProcess &p) {
    Finished r;
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errors = QString::fromLocal8Bit(p.readAllStandardError()) +
               QString::fromLocal8Bit(p.readAllStandardOutput());
    return r;
}

Finished runBatch(const QStringList &args, int ranks = 0) {
    QProcess p;
    startBatch(p, args, ranks);
    return finish(p);
}

bool haveMpi() {
    return !QStandardPaths::findExecutable("mpirun").isEmpty();
}

// Waits until the run has stored at least `rows` seasons (or ended).
void waitForRows(const BatchBundle &b, QProcess &p, int rows, const char *table = "SeasonalRun") {
    QElapsedTimer clock;
    clock.start();
    while (p.state() == QProcess::Running && clock.elapsed() < 120000) {
        if (b.seasonRows(table) >= rows)
            return;
        p.waitForFinished(2); // also notices a run that has ended
    }
}

} // namespace

TEST(BatchPlan, BadPlansAreRefusedWithTheFileLineAndKey) {
    BatchBundle b;
    const struct {
        const char *what;
        QString extra; // keys added to a good plan, or a whole text
        bool whole;
        int line;
        const char *key;
        const char *says;
    } cases[] = {
        {"not JSON", "{\n  \"plan\": 1,\n  \"weather\": {\"years\": 3,}\n}\n", true, 3, nullptr,
         "not valid JSON"},
        {"unknown key", "  \"yeers\": 30,\n", false, 9, "yeers", "not a key"},
        {"unknown factor",
         "{\"plan\": 1,\n\"factors\": [\n {\"factor\": \"Rainfall\", \"values\": [1]}]}\n", true, 3,
         "factors/0/factor", "not a factor"},
        {"bad factor value",
         "{\"plan\": 1,\n\"factors\": [{\"factor\": \"Sowing day\",\n \"values\": [100,\n "
         "400]}]}\n",
         true, 4, "factors/0/values/1", "\"400\""},
        {"unknown variety", "  \"variety\": \"Tall Fescue\",\n", false, 9, "variety",
         "Tall Fescue"},
        {"unknown site", "  \"site\": {\"institute\": \"ZZ\", \"site\": \"QQ\"},\n", false, 9,
         "site", "whole year"},
        {"zero years", "", false, 9, "weather/years", "from 1"},
        {"negative workers", "  \"workers\": -2,\n", false, 9, "workers", "from 0"},
        {"model outside the crop-model directory", "  \"model\": \"../zarn\",\n", false, 9, "model",
         "outside the crop-model directory"},
        {"model elsewhere", "  \"model\": \"/bin/true\",\n", false, 9, "model",
         "outside the crop-model directory"},
        {"missing model", "  \"model\": \"nosuch.exe\",\n", false, 9, "model", "does not exist"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString path;
        if (c.whole) {
            path = b.bundle.file("bad.json");
            test::putBytes(path, c.extra.toUtf8());
        } else {
            path = b.plan(QString(c.what) == "zero years" ? 0 : 3, c.extra, "bad.json");
        }
        try {
            PrepareBatchWork(ReadBatchPlan(path, b.bundle.path()));
            ADD_FAILURE() << "accepted";
        } catch (const UserError &e) {
            const QString text = e.text();
            EXPECT_TRUE(text.startsWith(path + QStringLiteral(", line %1").arg(c.line)))
                << text.toStdString();
            if (c.key) {
                EXPECT_TRUE(text.contains(QStringLiteral("key \"%1\"").arg(c.key)))
                    << text.toStdString();
            }
            EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        }
    }
    // Nothing ran, nothing was stored; zarn-batch says so with its status.
    EXPECT_EQ(b.seasonRows(), 0);
    const Finished refused = runBatch({"run", b.plan(3, "  \"yeers\": 30,\n")});
    EXPECT_EQ(refused.status, BatchPlanRefused);
    EXPECT_TRUE(refused.errors.contains("line 9, key \"yeers\"")) << refused.errors.toStdString();
    EXPECT_TRUE(b.analyses().isEmpty());
}

// One engine: the window's runner in-process and with a process per season,
// the local pool of zarn-batch in this process, and zarn-batch itself alone
// and under mpirun store the same seasons; its CSV has every one of them.
TEST(BatchRun, EveryWayOfRunningStoresTheSameSeasons) {
    BatchBundle b;
    const BatchPlan plan = ReadBatchPlan(b.plan(5), b.bundle.path());
    const SeasonWork work = PrepareBatchWork(plan);
    ASSERT_EQ(work.count(), 10);
    ASSERT_TRUE(work.inProcess()); // the bundle's sorghum.exe is this build's stand-in

    const QList<SeasonRecord> window = runWindowEngine(windowPlanOf(work, ModelWay::Automatic));
    int simulated = 0;
    for (const SeasonRecord &r : window)
        simulated += r.outcome.simulated ? 1 : 0;
    EXPECT_GE(simulated, 8);
    expectSameSeasons(window, runWindowEngine(windowPlanOf(work, ModelWay::OutsideProcess)),
                      "a process per season");

    EXPECT_EQ(RunBatchLocally(plan, work, false, 2), BatchDone);
    ASSERT_EQ(b.analyses().size(), 1);
    expectSameSeasons(window, LoadSeasonalAnalysis(b.db, b.analyses()[0].id).seasons, "local pool");

    const QString csv = b.bundle.file("seasons.csv");
    const Finished alone = runBatch({"run", b.plan(5, "  \"csv\": \"seasons.csv\",\n")});
    ASSERT_EQ(alone.status, BatchDone) << alone.errors.toStdString();
    ASSERT_EQ(b.analyses().size(), 2);
    expectSameSeasons(window, LoadSeasonalAnalysis(b.db, b.analyses()[0].id).seasons, "zarn-batch");
    EXPECT_EQ(test::bytesOf(csv).count('\n'), 1 + 10);

    if (!haveMpi())
        GTEST_SKIP() << "mpirun is not installed";
    for (int ranks : {2, 4}) {
        const Finished mpi = runBatch({"run", b.plan(5)}, ranks);
        ASSERT_EQ(mpi.status, BatchDone) << mpi.errors.toStdString();
        expectSameSeasons(window, LoadSeasonalAnalysis(b.db, b.analyses()[0].id).seasons,
                          ranks == 2 ? "mpirun -np 2" : "mpirun -np 4");
    }
}

// Killed at several points (and once stopped by Ctrl-C), a run resumed with
// --resume ends with the seasons of an uninterrupted run; while unfinished
// it is not listed among the stored analyses.
TEST(BatchRun, AResumedRunEqualsAnUninterruptedOne) {
    BatchBundle b;
    const QString plan = b.plan(100, "  \"batch_size\": 10,\n  \"workers\": 2,\n");
    ASSERT_EQ(runBatch({"run", plan}).status, BatchDone);
    const QList<SeasonRecord> whole = LoadSeasonalAnalysis(b.db, b.analyses()[0].id).seasons;
    ASSERT_EQ(whole.size(), 200);

    for (const auto &[rows, signal] : {std::pair{1, SIGKILL}, std::pair{80, SIGKILL},
                                       std::pair{160, SIGKILL}, std::pair{40, SIGINT}}) {
        SCOPED_TRACE(rows);
        const int before = b.seasonRows();
        QProcess p;
        startBatch(p, {"run", plan});
        const auto pid = static_cast<pid_t>(p.processId());
        ASSERT_GT(pid, 0);
        waitForRows(b, p, before + rows);
        // A run that has ended is not signalled: its pid is no longer its own
        // (and a pid of 0 would signal this test's whole process group).
        if (p.state() == QProcess::Running)
            ::kill(pid, signal);
        const Finished stopped = finish(p);
        if (signal == SIGINT && stopped.status != BatchDone) {
            EXPECT_EQ(stopped.status, BatchInterrupted) << stopped.errors.toStdString();
        }
        const int listed = static_cast<int>(b.analyses().size());
        const Finished resumed = runBatch({"run", plan, "--resume"});
        ASSERT_EQ(resumed.status, BatchDone) << resumed.errors.toStdString();
        const QList<SavedAnalysis> now = b.analyses();
        // the resumed analysis is listed once it is complete, not before
        EXPECT_EQ(now.size(), listed + 1);
        expectSameSeasons(whole, LoadSeasonalAnalysis(b.db, now[0].id).seasons, "resumed");
    }
}

// A rank killed mid-run: the run fails, the message names the rank, every
// stored season is whole, and --resume completes it.
TEST(BatchRun, AKilledRankFailsCleanly) {
    if (!haveMpi())
        GTEST_SKIP() << "mpirun is not installed";
    BatchBundle b;
    const QString plan = b.plan(1000, "  \"batch_size\": 10,\n");
    QProcess p;
    startBatch(p, {"run", plan}, 2);
    // Rank 1: the child of mpirun whose environment says so.
    const auto findRank1 = [&p]() -> pid_t {
        for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
            QFile environ("/proc/" + entry + "/environ");
            QFile stat("/proc/" + entry + "/stat");
            if (!stat.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> fields = stat.readAll().split(' ');
            if (fields.size() > 3 && fields[3].toLongLong() == p.processId() &&
                environ.readAll().contains(QByteArray("OMPI_COMM_WORLD_RANK=1\0", 23)))
                return static_cast<pid_t>(entry.toInt());
        }
        return 0;
    };
    pid_t rank1 = 0;
    QElapsedTimer clock;
    clock.start();
    while (!rank1 && p.state() == QProcess::Running && clock.elapsed() < 60000) {
        rank1 = findRank1();
        QThread::msleep(2);
    }
    ASSERT_GT(rank1, 0);
    waitForRows(b, p, 20);
    // Stopped, rank 1 can no longer take its last chunk, so the run cannot
    // end well however fast it was; it dies holding work.
    ::kill(rank1, SIGSTOP);
    ASSERT_EQ(p.state(), QProcess::Running) << "the run ended before rank 1 could be stopped";
    ::kill(rank1, SIGKILL);
    const Finished failed = finish(p);
    EXPECT_NE(failed.status, BatchDone);
    EXPECT_TRUE(failed.errors.contains("rank 1")) << failed.errors.toStdString();
    EXPECT_TRUE(b.analyses().isEmpty()); // unfinished: not listed
    {
        auto d = db::Database::open(b.db);
        QSqlQuery q(d.connection());
        q.exec("SELECT COUNT(*) FROM \"SeasonalRun\" WHERE \"Treatment\" IS NULL OR \"Year\" IS "
               "NULL OR \"Balance\" IS NULL OR \"Simulated\" IS NULL");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    const Finished resumed = runBatch({"run", plan, "--resume"});
    ASSERT_EQ(resumed.status, BatchDone) << resumed.errors.toStdString();
    ASSERT_EQ(b.analyses().size(), 1);
    EXPECT_EQ(LoadSeasonalAnalysis(b.db, b.analyses()[0].id).seasons.size(), 2000);
}

namespace {

// Every stored value of every year of two supply plans.
void expectSameYears(const QList<SupplyYear> &a, const QList<SupplyYear> &b, const char *what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(a.size(), b.size());
    for (int y = 0; y < a.size(); ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(a[y].year, b[y].year);
        EXPECT_EQ(a[y].schedule.idleDays, b[y].schedule.idleDays);
        EXPECT_EQ(a[y].schedule.crushed, b[y].schedule.crushed);
        EXPECT_EQ(a[y].schedule.sugarLostWaiting, b[y].schedule.sugarLostWaiting);
        EXPECT_EQ(a[y].schedule.sugarLostStanding, b[y].schedule.sugarLostStanding);
        EXPECT_EQ(a[y].ethanolLitres, b[y].ethanolLitres);
        EXPECT_EQ(a[y].margin, b[y].margin);
        EXPECT_EQ(a[y].refused, b[y].refused);
        ASSERT_EQ(a[y].schedule.days.size(), b[y].schedule.days.size());
        for (int d = 0; d < a[y].schedule.days.size(); ++d)
            EXPECT_EQ(a[y].schedule.days[d].queue, b[y].schedule.days[d].queue);
    }
}

// A supply plan run by zarn-batch stores what the window's way of running it
// stores (the fields' seasons on the engine, each year scheduled and costed),
// value for value, on local threads and under mpirun; a bad field is
// refused with the plan's key before anything runs.
TEST(BatchRun, ASupplyPlanStoresWhatTheWindowStores) {
    BatchBundle b;
    const QString supply = QStringLiteral(
        "  \"kind\": \"supply\",\n  \"idle_limit\": 30,\n  \"csv\": \"supply.csv\",\n"
        "  \"mill\": {\"first_day\": 150, \"last_day\": 330, \"crush_rate\": 20, "
        "\"hours_per_day\": 16, \"days_per_week\": 6, \"harvest_capacity\": 400, "
        "\"cut_loss\": 2, \"standing_loss\": 0.5, \"idle_day_cost\": 500},\n"
        "  \"fields\": [{\"block\": \"Early\", \"count\": 3, \"every_days\": 10, \"from_day\": "
        "100, \"area\": 30, \"distance_km\": 12},\n"
        "             {\"name\": \"Late\", \"area\": 25, \"distance_km\": 30, \"sowing_day\": "
        "140, \"variety\": \"Meadow Gold\"}],\n");
    // The plan file's factors key is left out: a supply plan has none.
    QString path = b.plan(3, supply);
    QString text = QString::fromUtf8(test::bytesOf(path));
    text.replace(QRegularExpression(",\\n  \"factors\": \\[.*\\]\\n\\}"), "\n}");
    test::putBytes(path, text.toUtf8());

    const BatchPlan plan = ReadBatchPlan(path, b.bundle.path());
    ASSERT_TRUE(plan.supply);
    ASSERT_EQ(plan.fields.size(), 4);
    EXPECT_EQ(plan.fields[2].sowingDay, 120);
    EXPECT_EQ(plan.fields[3].variety, "Meadow Gold");

    // The window's way: the same GUI-free steps on the same inputs.
    const SeasonWork work = PrepareBatchWork(plan);
    ASSERT_EQ(work.count(), 12);
    const QList<SupplyYear> window =
        ScheduleSupplyPlan(plan.mill, plan.fields, work.chains, RunSupplySeasons(work, 2));

    // zarn-batch on local threads, then under mpirun: both store the window's years.
    const auto expectWindowYears = [&](const SupplyPlan &stored, const char *way) {
        EXPECT_EQ(stored.mill, plan.mill);
        EXPECT_EQ(stored.fields, plan.fields);
        expectSameYears(window, stored.years, way);
    };
    const Finished run = runBatch({"run", path, "--workers", "2"});
    ASSERT_EQ(run.status, BatchDone) << run.errors.toStdString();
    auto saved = ListSupplyPlans(b.db);
    ASSERT_EQ(saved.size(), 1);
    expectWindowYears(LoadSupplyPlan(b.db, saved[0].id), "local threads");
    EXPECT_TRUE(test::bytesOf(b.bundle.file("supply.csv")).startsWith("year,working days"));

    if (haveMpi()) {
        const Finished mpi = runBatch({"run", path}, 2);
        ASSERT_EQ(mpi.status, BatchDone) << mpi.errors.toStdString();
        saved = ListSupplyPlans(b.db);
        ASSERT_EQ(saved.size(), 2);
        expectWindowYears(LoadSupplyPlan(b.db, saved[0].id), "mpirun -np 2");
    }

    text.replace("\"area\": 25", "\"area\": 0");
    test::putBytes(path, text.toUtf8());
    try {
        ReadBatchPlan(path, b.bundle.path());
        ADD_FAILURE() << "accepted";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.text().contains("key \"fields\"")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("Field \"Late\"")) << e.text().toStdString();
    }
}

// The search of a supply plan run by zarn-batch gives, in its CSV, the
// candidates the window's search finds on the same block, best first; a bad
// area or a plan with both fields and a search is refused with its key.
TEST(BatchRun, ASupplySearchFindsWhatTheWindowFinds) {
    BatchBundle b;
    const QString supply = QStringLiteral(
        "  \"kind\": \"supply\",\n  \"idle_limit\": 40,\n  \"csv\": \"search.csv\",\n"
        "  \"mill\": {\"first_day\": 150, \"last_day\": 330, \"crush_rate\": 20, "
        "\"hours_per_day\": 16, \"days_per_week\": 6, \"harvest_capacity\": 400, "
        "\"idle_day_cost\": 500},\n"
        "  \"search\": {\"block\": \"North\", \"count\": 3, \"from_day\": 100, \"distance_km\": "
        "12, \"areas\": [20, 40], \"spacings\": [0, 12], \"max_idle_probability\": 0.5},\n");
    QString path = b.plan(2, supply);
    QString text = QString::fromUtf8(test::bytesOf(path));
    text.replace(QRegularExpression(",\\n  \"factors\": \\[.*\\]\\n\\}"), "\n}");
    test::putBytes(path, text.toUtf8());

    const BatchPlan plan = ReadBatchPlan(path, b.bundle.path());
    ASSERT_TRUE(plan.searching);
    EXPECT_EQ(plan.search.areas, (QList<double>{20, 40}));
    EXPECT_EQ(plan.search.first.variety, "Amberstalk");
    const SeasonWork work = PrepareBatchWork(plan);
    const QList<SupplyCandidate> window =
        SearchSupplyPlans(plan.mill, plan.search, work, BatchSupplyWeather(plan), plan.database,
                          BatchSharedState(plan), BatchFigures(plan), 2);
    ASSERT_EQ(window.size(), 4);

    const Finished run = runBatch({"run", path, "--workers", "2"});
    ASSERT_EQ(run.status, BatchDone) << run.errors.toStdString();
    EXPECT_EQ(test::bytesOf(b.bundle.file("search.csv")),
              csvText(SupplySearchCsvHeader(40), SupplySearchCsvRows(window)));
    EXPECT_TRUE(run.errors.contains("40 | 12") || run.errors.contains("40 | 0"))
        << run.errors.toStdString();
    EXPECT_TRUE(ListSupplyPlans(b.db).isEmpty());

    // The worked example of the plan's documentation is a search zarn-batch takes.
    ASSERT_TRUE(QFile::copy(ZARN_TEST_DATA_DIR "/../../docs/supply-search-example.json",
                            b.bundle.file("example.json")));
    const BatchPlan example = ReadBatchPlan(b.bundle.file("example.json"), b.bundle.path());
    EXPECT_TRUE(example.searching);
    EXPECT_EQ(example.search.count, 12);
    EXPECT_EQ(example.search.spacings, (QList<int>{0, 7, 14}));
    EXPECT_EQ(PrepareBatchWork(example).weather.years.size(), 30);

    const struct {
        const char *from, *to, *key;
    } bad[] = {
        {"\"areas\": [20, 40]", "\"areas\": [20, 0]", "search/areas/1"},
        {"\"spacings\": [0, 12]", "\"spacings\": [0, 200]", "search/spacings/1"},
        {"\"max_idle_probability\": 0.5", "\"max_idle_probability\": 50",
         "search/max_idle_probability"},
        {"\"search\":", "\"fields\": [], \"search\":", "search"},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.key);
        QString wrong = text;
        wrong.replace(c.from, c.to);
        test::putBytes(b.bundle.file("bad.json"), wrong.toUtf8());
        try {
            ReadBatchPlan(b.bundle.file("bad.json"), b.bundle.path());
            ADD_FAILURE() << "accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("key \"%1\"").arg(c.key)))
                << e.text().toStdString();
        }
    }
}

// Killed or stopped part-way, a supply plan stores no plan; --resume runs
// only the seasons the run lacks and stores what an uninterrupted run
// stores; a plan stored leaves no kept seasons behind.
TEST(BatchRun, AResumedSupplyPlanEqualsAnUninterruptedOne) {
    BatchBundle b;
    const QString supply = QStringLiteral(
        "  \"kind\": \"supply\",\n  \"batch_size\": 10,\n  \"workers\": 2,\n"
        "  \"mill\": {\"first_day\": 150, \"last_day\": 330, \"crush_rate\": 20, "
        "\"hours_per_day\": 16, \"harvest_capacity\": 400},\n"
        "  \"fields\": [{\"block\": \"Early\", \"count\": 4, \"every_days\": 10, \"from_day\": "
        "100, \"area\": 30, \"distance_km\": 12}],\n");
    QString path = b.plan(60, supply);
    QString text = QString::fromUtf8(test::bytesOf(path));
    text.replace(QRegularExpression(",\\n  \"factors\": \\[.*\\]\\n\\}"), "\n}");
    test::putBytes(path, text.toUtf8());

    const Finished first = runBatch({"run", path});
    ASSERT_EQ(first.status, BatchDone) << first.errors.toStdString();
    ASSERT_EQ(ListSupplyPlans(b.db).size(), 1);
    const QList<SupplyYear> whole = LoadSupplyPlan(b.db, ListSupplyPlans(b.db)[0].id).years;
    ASSERT_EQ(whole.size(), 60);
    EXPECT_EQ(b.seasonRows("SupplyRunSeason"), 0);

    int resumes = 0;
    for (int signal : {SIGKILL, SIGINT}) {
        SCOPED_TRACE(signal);
        const qsizetype plans = ListSupplyPlans(b.db).size();
        QProcess p;
        startBatch(p, {"run", path});
        waitForRows(b, p, 40, "SupplyRunSeason");
        ::kill(static_cast<pid_t>(p.processId()), signal);
        const Finished stopped = finish(p);
        if (stopped.status == BatchDone)
            continue; // it ended before the signal came: nothing to resume
        if (signal == SIGINT) {
            EXPECT_EQ(stopped.status, BatchInterrupted) << stopped.errors.toStdString();
        }
        EXPECT_EQ(ListSupplyPlans(b.db).size(), plans);
        const int kept = b.seasonRows("SupplyRunSeason");
        EXPECT_GT(kept, 0);
        const Finished resumed = runBatch({"run", path, "--resume"});
        ASSERT_EQ(resumed.status, BatchDone) << resumed.errors.toStdString();
        EXPECT_TRUE(resumed.errors.contains(QStringLiteral("%1 to run").arg(240 - kept)))
            << resumed.errors.toStdString();
        ASSERT_EQ(ListSupplyPlans(b.db).size(), plans + 1);
        expectSameYears(whole, LoadSupplyPlan(b.db, ListSupplyPlans(b.db)[0].id).years, "resumed");
        EXPECT_EQ(b.seasonRows("SupplyRunSeason"), 0);
        ++resumes;
    }
    EXPECT_GT(resumes, 0);
}

} // namespace
