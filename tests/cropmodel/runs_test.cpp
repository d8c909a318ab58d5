// The run history: what a kept run records, where its files go, and how a
// failed, deleted or damaged run is handled.
#include "base/textfiles.h"
#include "cropmodel/experiments.h"
#include "cropmodel/modelrun.h"
#include "cropmodel/runfiles.h"
#include "cropmodel/runs.h"
#include "cropmodel/runsmodel.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarn::test {
namespace {

using namespace cropmodel;

// Runs the bundled crop model in the copy's crop-model directory.
bool runBundledModel(const TempBundle &b) {
    QProcess p;
    p.setWorkingDirectory(b.ceresPath());
    p.start(findFile(b.ceresPath(), "sorghum.exe"), {});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A value of a labelled line of OUT5.SG ("Rain   412.3 mm" -> 412.3).
double out5Value(const QStringList &lines, const QString &label) {
    for (const QString &l : lines)
        if (l.trimmed().startsWith(label))
            return l.trimmed().mid(label.size()).trimmed().section(' ', 0, 0).toDouble();
    return std::nan("");
}

QDate out5StageDate(const QStringList &lines, const QString &stage) {
    for (const QString &l : lines)
        if (l.trimmed().startsWith(stage))
            return QDate::fromString(l.trimmed().mid(stage.size()).trimmed().left(10), Qt::ISODate);
    return {};
}

class Runs : public ::testing::Test {
protected:
    QString ceres() const { return m_bundle.ceresPath(); }
    QString db() const { return m_bundle.file("Sorghum.mdb"); }

    TempBundle m_bundle;
    ScriptedMessages m_boxes;
};

// The record of a run must agree with the model's own season summary, which
// is written from the same season by other code (OUT5.SG).
TEST_F(Runs, AKeptRunRecordsTheSeasonAsTheModelSummarisesIt) {
    if (!QFileInfo(findFile(ceres(), "sorghum.exe")).isFile())
        GTEST_SKIP() << "no crop model in the bundle";
    ASSERT_TRUE(runBundledModel(m_bundle));
    const QStringList out5 = readLines(ceres(), "OUT5.SG");

    const RunRecord run = KeepRun(ceres(), db(), false, "ended normally",
                                  QDateTime(QDate(2026, 12, 1), QTime(9, 30, 15, 250)));
    const RunSummary &s = run.summary;
    EXPECT_EQ(run.number, 1);
    EXPECT_EQ(s.experimentCode, "hchf9601");
    EXPECT_EQ(s.experimentTitle, "Highfield spring sowing, auto irrigation");
    EXPECT_EQ(s.variety, "1 Amberstalk");
    EXPECT_EQ(s.irrigation, "3 Automatic");
    EXPECT_EQ(s.weatherFile, "HCHF0408.W96");
    EXPECT_EQ(s.sowingDate, QDate(1996, 4, 9)); // planting day 100 of 1996
    EXPECT_NEAR(s.biomass, out5Value(out5, "Dry biomass at maturity"), 0.005);
    EXPECT_EQ(s.floweringDate, out5StageDate(out5, "Flowering"));
    EXPECT_EQ(s.maturityDate, out5StageDate(out5, "Physiological maturity"));
    EXPECT_EQ(s.seasonDays, out5Value(out5, "Season length"));
    EXPECT_NEAR(s.rain, out5Value(out5, "Rain"), 0.5);
    EXPECT_NEAR(s.irrigationMm, out5Value(out5, "Irrigation"), 0.5);
    EXPECT_NEAR(s.waterUse, out5Value(out5, "Soil evaporation") + out5Value(out5, "Transpiration"),
                1.0);
    EXPECT_GT(s.irrigationMm, 0);

    // The folder holds the inputs the experiment names and the outputs.
    const QString folder = runFolder(ceres(), 1);
    EXPECT_TRUE(folder.endsWith("/WINCERES/runs/0001/"));
    for (const char *name : {"SGEXP.DIR", "CROPMAN.sg8", "genetics.sg9", "sprofile.sg2",
                             "HCHF9601.SG5", "HCHF0408.W96", "OUT1.SG", "OUT5.SG", "RUN.TXT"})
        EXPECT_TRUE(QFileInfo(findFile(folder, name)).isFile()) << name;
    EXPECT_EQ(bytesOf(findFile(folder, "OUT3.SG")), bytesOf(findFile(ceres(), "OUT3.SG")));
    EXPECT_TRUE(readLinesAt(folder + "RUN.TXT").contains("experiment=hchf9601"));

    // The table gives back what was kept.
    const std::vector<RunRecord> listed = ReadRuns(db());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(runRowTexts(listed[0], false), runRowTexts(run, false));
    EXPECT_EQ(listed[0].time, QDateTime(QDate(2026, 12, 1), QTime(9, 30, 15)));
    EXPECT_EQ(runFolderState(ceres(), listed[0]), RunFolderState::Complete);
}

// The story of a failed run: it is kept and marked, the earlier good run's
// copy is untouched and can be put back for the calculation.
TEST_F(Runs, AFailedRunIsKeptAndTheLastGoodRunStaysRestorable) {
    for (int k = 1; k <= 5; ++k)
        putBytes(ceres() + QString("OUT%1.SG").arg(k),
                 QByteArray("good run output ") + char('0' + k));
    const RunRecord good = KeepRun(ceres(), db(), false, "ended normally");

    // The next run deleted the outputs and failed.
    deleteMatching(ceres(), "out?.sg");
    const RunRecord failed =
        KeepRun(ceres(), db(), true, "The crop model ended with exit status 2. no weather");
    EXPECT_EQ(failed.number, 2);
    EXPECT_TRUE(failed.failed);
    // Without outputs the record says what the inputs say.
    EXPECT_EQ(failed.summary.experimentCode, "hchf9601");
    EXPECT_EQ(failed.summary.sowingDate, QDate(1996, 4, 9));
    EXPECT_EQ(failed.summary.irrigation, "3 Automatic");
    EXPECT_EQ(failed.summary.variety, "1 Amberstalk");
    EXPECT_TRUE(std::isnan(failed.summary.biomass));
    EXPECT_EQ(runFolderState(ceres(), failed), RunFolderState::Complete);

    const std::vector<RunRecord> runs = ReadRuns(db());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].number, 2); // newest first
    EXPECT_TRUE(runs[0].failed);
    EXPECT_EQ(runRowTexts(runs[0], false)[3], "failed");
    EXPECT_EQ(runs[0].message, "The crop model ended with exit status 2. no weather");

    try {
        RestoreRunOutputs(ceres(), runs[0]);
        FAIL() << "a failed run was restored";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.text().contains("failed")) << e.text().toStdString();
    }
    RestoreRunOutputs(ceres(), runs[1]);
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(bytesOf(ceres() + QString("OUT%1.SG").arg(k)),
                  QByteArray("good run output ") + char('0' + k));
    EXPECT_EQ(good.number, runs[1].number);
}

TEST_F(Runs, AFolderRemovedOrDamagedByHandShowsAsMissingAndRestoresNothing) {
    for (int k = 1; k <= 5; ++k)
        putBytes(ceres() + QString("OUT%1.SG").arg(k), "kept");
    for (int k = 0; k < 4; ++k)
        KeepRun(ceres(), db(), false, "ended normally");
    putBytes(ceres() + "OUT1.SG", "current");

    ASSERT_TRUE(QDir(runFolder(ceres(), 1)).removeRecursively());
    putBytes(runFolder(ceres(), 2) + "OUT3.SG", "kep"); // a copy cut short
    // A record cut short by a crash (its last line lost).
    QStringList record = readLinesAt(runFolder(ceres(), 3) + "RUN.TXT");
    record.removeLast();
    writeLinesAt(runFolder(ceres(), 3) + "RUN.TXT", record);
    RunsModel model;
    model.load(ceres(), db());
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_FALSE(model.isMissing(0)); // run 4 is whole
    for (int row = 1; row < 4; ++row) {
        EXPECT_TRUE(model.isMissing(row));
        EXPECT_EQ(model.data(model.index(row, 3), Qt::DisplayRole).toString(), "missing");
        EXPECT_THROW(RestoreRunOutputs(ceres(), *model.runAt(row)), UserError);
    }
    EXPECT_EQ(bytesOf(ceres() + "OUT1.SG"), "current");
}

// The model reads a long history a page at a time; rows must stay matched to
// their runs across pages and when a run goes away behind the model's back.
TEST_F(Runs, ALongHistoryIsListedPageByPageNewestFirst) {
    KeepRun(ceres(), db(), true, "first");
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "runs-grow");
        c.setDatabaseName(db());
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        c.transaction();
        q.prepare("INSERT INTO ModelRuns SELECT ?, 'label ' || ?, RunTime, Experiment, Title, "
                  "Variety, SowingDate, Irrigation, WeatherFile, Biomass, Flowering, Maturity, "
                  "SeasonDays, Rain, Irrigated, WaterUse, Failed, Message FROM ModelRuns "
                  "WHERE RunNumber = 1");
        for (int n = 2; n <= 450; ++n) {
            q.addBindValue(n);
            q.addBindValue(n);
            ASSERT_TRUE(q.exec());
        }
        c.commit();
        c.close();
    }
    QSqlDatabase::removeDatabase("runs-grow");

    RunsModel model;
    model.load(ceres(), db());
    ASSERT_EQ(model.rowCount(), 450);
    for (int row : {449, 0, 199, 10}) {
        SCOPED_TRACE(row);
        ASSERT_NE(model.runAt(row), nullptr);
        EXPECT_EQ(model.runAt(row)->number, 450 - row);
        EXPECT_EQ(model.rowOf(450 - row), row);
        EXPECT_EQ(model.data(model.index(row, 0), Qt::DisplayRole).toString(),
                  row == 449 ? "Run 1" : QString("label %1").arg(450 - row));
    }
    DeleteRun(ceres(), db(), 150); // row 300, on a page not read yet
    EXPECT_EQ(model.runAt(300), nullptr);
    EXPECT_EQ(model.runAt(301)->number, 149);
    EXPECT_EQ(model.runAt(200)->number, 250);
    EXPECT_EQ(model.runAt(399)->number, 51);
    model.setTicked(3, true);
    model.setTicked(400, true);
    ASSERT_EQ(model.tickedRuns().size(), 2u);
    EXPECT_EQ(model.tickedRuns()[0].number, 400);
    model.reload();
    EXPECT_EQ(model.rowCount(), 449);
    EXPECT_EQ(model.rowOf(150), -1);
    EXPECT_TRUE(model.isTicked(400));
}

TEST_F(Runs, RenameAndDeleteChangeTheTableAndTheFolder) {
    KeepRun(ceres(), db(), true, "no outputs");
    KeepRun(ceres(), db(), true, "no outputs");
    RenameRun(db(), 1, "  early sowing  ");
    EXPECT_EQ(ReadRuns(db())[1].label, "early sowing");
    EXPECT_EQ(ReadRuns(db())[0].displayLabel(), "Run 2");
    EXPECT_THROW(RenameRun(db(), 9, "none"), UserError);

    DeleteRun(ceres(), db(), 1);
    const std::vector<RunRecord> left = ReadRuns(db());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].number, 2);
    EXPECT_FALSE(QFileInfo::exists(runFolder(ceres(), 1)));
    EXPECT_TRUE(QFileInfo::exists(runFolder(ceres(), 2)));
    // Numbers are never given twice while a higher one is listed.
    EXPECT_EQ(KeepRun(ceres(), db(), true, "x").number, 3);
}

// A folder left under the next number (copied back by hand, say) is never
// written into.
TEST_F(Runs, AFolderInTheWayOfTheNextNumberIsSkipped) {
    QDir().mkpath(ceres() + "runs/0001");
    putBytes(ceres() + "runs/0001/note.txt", "mine");
    const RunRecord run = KeepRun(ceres(), db(), true, "x");
    EXPECT_EQ(run.number, 2);
    EXPECT_EQ(bytesOf(ceres() + "runs/0001/note.txt"), "mine");
    EXPECT_EQ(QDir(ceres() + "runs/0001").entryList(QDir::Files), QStringList{"note.txt"});
}

TEST_F(Runs, ADatabaseWithoutTheTableGetsItOnFirstUseAsTheSchemaDeclaresIt) {
    QStringList schemaColumns;
    {
        const QString name = "runs-schema-check";
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", name);
            c.setDatabaseName(db());
            ASSERT_TRUE(c.open());
            QSqlQuery q(c);
            ASSERT_TRUE(q.exec("PRAGMA table_info(\"ModelRuns\")"));
            while (q.next())
                schemaColumns << q.value(1).toString() + " " + q.value(2).toString();
            ASSERT_TRUE(q.exec("DROP TABLE \"ModelRuns\""));
            c.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    ASSERT_EQ(schemaColumns.size(), 18);
    EXPECT_TRUE(ReadRuns(db()).empty()); // reading creates nothing and fails on nothing

    KeepRun(ceres(), db(), true, "x");
    EXPECT_EQ(ReadRuns(db()).size(), 1u);
    const QString name = "runs-created-check";
    QStringList created;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", name);
        c.setDatabaseName(db());
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec("PRAGMA table_info(\"ModelRuns\")"));
        while (q.next())
            created << q.value(1).toString() + " " + q.value(2).toString();
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    EXPECT_EQ(created, schemaColumns);
}

TEST_F(Runs, ARunThatCannotBeCopiedLeavesNoFolderAndNoRow) {
    // "runs" is taken by a file, so no run folder can be made.
    putBytes(ceres() + "runs", "in the way");
    EXPECT_THROW(KeepRun(ceres(), db(), true, "x"), UserError);
    EXPECT_TRUE(ReadRuns(db()).empty());
    EXPECT_EQ(bytesOf(ceres() + "runs"), "in the way");
}

// A link in the runs folder leads out of the program's folders: deleting a
// run must remove the link, never what it leads to.
TEST_F(Runs, DeletingARunRemovesALinkInItsPlaceAsALink) {
    KeepRun(ceres(), db(), true, "x");
    QTemporaryDir outside;
    putBytes(outside.filePath("precious.txt"), "keep me");
    const QString folder = withoutTrailingSlash(runFolder(ceres(), 1));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(outside.path(), folder));

    DeleteRun(ceres(), db(), 1);
    EXPECT_EQ(bytesOf(outside.filePath("precious.txt")), "keep me");
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(ReadRuns(db()).empty());
}

// Links planted where a run is about to be kept (its temporary name, its
// number) must not receive the experiment's files.
TEST_F(Runs, KeepingARunWritesThroughNoPlantedLink) {
    const QStringList plantedNames = {QString(".part-%1-1").arg(QCoreApplication::applicationPid()),
                                      "0001"};
    for (const QString &planted : plantedNames) {
        SCOPED_TRACE(planted.toStdString());
        TempBundle bundle;
        QTemporaryDir outside;
        QDir().mkpath(bundle.ceresPath() + "runs");
        ASSERT_TRUE(QFile::link(outside.path(), bundle.ceresPath() + "runs/" + planted));
        const RunRecord run = KeepRun(bundle.ceresPath(), bundle.file("Sorghum.mdb"), true, "x");
        EXPECT_TRUE(
            QDir(outside.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        EXPECT_TRUE(QFileInfo(runFolder(bundle.ceresPath(), run.number) + "RUN.TXT").isFile());
        EXPECT_FALSE(
            QFileInfo(withoutTrailingSlash(runFolder(bundle.ceresPath(), run.number))).isSymLink());
    }
}

TEST_F(Runs, RunNumbersThatAreUsedUpAreRefusedNotWrapped) {
    KeepRun(ceres(), db(), true, "x");
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "runs-high");
        c.setDatabaseName(db());
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec("UPDATE ModelRuns SET RunNumber = 2147483647"));
        c.close();
    }
    QSqlDatabase::removeDatabase("runs-high");
    try {
        KeepRun(ceres(), db(), true, "x");
        FAIL() << "kept";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.text().contains("used up")) << e.text().toStdString();
    }
    const std::vector<int> numbers = ReadRunNumbers(db());
    EXPECT_EQ(numbers, std::vector<int>{INT_MAX});
    EXPECT_EQ(
        QDir(ceres() + "runs").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{"0001"});
}

// An output whose season at maturity is garbage is kept as a run that
// simulated nothing, with the reason; a plausible one as a season.
TEST_F(Runs, AGarbageSeasonIsKeptAsNotSimulatedWithTheReason) {
    const struct {
        const char *biomass; // the field, g/m2
        const char *reason;  // empty: simulated
    } cases[] = {
        {"1512", ""},
        {"nan", "not a number"},
        {"inf", "not a number"},
        {"abc", "not a number"},
        {"-500", "negative"},
        {"9e99", "beyond"},
    };
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.biomass);
        const QString row = "28 FEB   59  PHYSIOLOGICAL MATURITY  " +
                            QString(c.biomass).rightJustified(8) + "   1.60   100      1800";
        writeLinesAt(ceres() + "OUT1.SG", {"         Planting date   : 1996-11-20", row});
        for (int k = 2; k <= 5; ++k)
            putBytes(ceres() + QString("OUT%1.SG").arg(k), "x");
        const RunRecord run = KeepRun(ceres(), db(), false, "ended normally");
        ++number;
        const RunRecord stored = ReadRunPage(db(), number, 1).front();
        if (*c.reason == 0) {
            EXPECT_FALSE(stored.failed);
            EXPECT_DOUBLE_EQ(stored.summary.biomass, 15.12);
        } else {
            EXPECT_TRUE(stored.failed);
            EXPECT_TRUE(std::isnan(stored.summary.biomass));
            EXPECT_TRUE(stored.message.contains(c.reason)) << stored.message.toStdString();
            EXPECT_THROW(RestoreRunOutputs(ceres(), run), UserError);
        }
    }
}

// A restore that cannot stage every output, or whose run folder holds a
// link, changes no output and names the run.
TEST_F(Runs, ARestoreChangesAllOutputsOrNone) {
    for (int k = 1; k <= 5; ++k)
        putBytes(ceres() + QString("OUT%1.SG").arg(k), QByteArray("kept ") + char('0' + k));
    const RunRecord kept = KeepRun(ceres(), db(), false, "ended normally");
    for (int k = 1; k <= 5; ++k)
        putBytes(ceres() + QString("OUT%1.SG").arg(k), QByteArray("now ") + char('0' + k));
    const auto unchanged = [&] {
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(bytesOf(ceres() + QString("OUT%1.SG").arg(k)),
                      QByteArray("now ") + char('0' + k));
    };

    // OUT4.SG cannot be staged: something is in its way.
    QDir().mkpath(ceres() + ".restore-OUT4.SG");
    try {
        RestoreRunOutputs(ceres(), kept);
        FAIL() << "restored";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.text().contains("Run 1")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("left as they were")) << e.text().toStdString();
    }
    unchanged();
    EXPECT_TRUE(QDir(ceres()).entryList({".restore-*"}, QDir::Files | QDir::Hidden).isEmpty());
    QDir(ceres() + ".restore-OUT4.SG").removeRecursively();

    // A copy replaced by a link of the same size to a file outside.
    QTemporaryDir outside;
    putBytes(outside.filePath("secret"), "stolen");
    const QString copy = runFolder(ceres(), 1) + "OUT2.SG";
    QFile::remove(copy);
    ASSERT_TRUE(QFile::link(outside.filePath("secret"), copy));
    EXPECT_EQ(runFolderState(ceres(), kept), RunFolderState::Missing);
    EXPECT_THROW(RestoreRunOutputs(ceres(), kept), UserError);
    unchanged();
}

// What a killed program leaves in the run history is mended at the next
// start: cut-short keeps removed (unless their program still runs), complete
// folders adopted, cut-short deletes finished or undone, a committed restore
// carried through.
TEST_F(Runs, TheNextStartMendsWhatAKilledProgramLeft) {
    for (int k = 1; k <= 5; ++k)
        putBytes(ceres() + QString("OUT%1.SG").arg(k), QByteArray("out ") + char('0' + k));
    KeepRun(ceres(), db(), false, "ended normally");                           // 1
    KeepRun(ceres(), db(), true, "x");                                         // 2
    const RunRecord adopted = KeepRun(ceres(), db(), false, "ended normally"); // 3
    KeepRun(ceres(), db(), true, "x");                                         // 4

    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    const QString runs = ceres() + "runs/";
    QDir().mkpath(runs + QString(".part-%1-9-abcdef").arg(dead));
    putBytes(runs + QString(".part-%1-9-abcdef/OUT1.SG").arg(dead), "half");
    const QString alive = QString(".part-%1-8-abcdef").arg(getppid());
    QDir().mkpath(runs + alive);
    // Run 3 lost its row, run 2 was being deleted (row gone), run 4 was being
    // deleted (row still there).
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "runs-cut");
        c.setDatabaseName(db());
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec("DELETE FROM ModelRuns WHERE RunNumber IN (2, 3)"));
        c.close();
    }
    QSqlDatabase::removeDatabase("runs-cut");
    ASSERT_TRUE(QDir().rename(runs + "0002", runs + ".deleting-0002"));
    ASSERT_TRUE(QDir().rename(runs + "0004", runs + ".deleting-0004"));
    // A restore of run 1 committed with OUT2.SG still to rename, and the
    // staged file of a restore that was never committed.
    putBytes(ceres() + ".restore-OUT2.SG", "restored 2");
    writeLinesAt(ceres() + ".restore-outputs", {".restore-OUT2.SG\tOUT2.SG"});

    const RunRecovery done = RecoverRunHistory(ceres(), db());
    EXPECT_EQ(done.partsRemoved, 1);
    EXPECT_EQ(done.adopted, 1);
    EXPECT_EQ(done.deletesCompleted, 1);
    EXPECT_EQ(done.deletesUndone, 1);
    EXPECT_EQ(done.restoresCompleted, 1);
    EXPECT_EQ(QDir(runs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{".part-" + alive.mid(6), "0001", "0003", "0004"}));
    EXPECT_EQ(bytesOf(ceres() + "OUT2.SG"), "restored 2");
    EXPECT_FALSE(QFileInfo::exists(ceres() + ".restore-outputs"));
    const std::vector<RunRecord> rows = ReadRuns(db());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].number, 3);
    EXPECT_EQ(runRowTexts(rows[1], false), runRowTexts(adopted, false));
    EXPECT_EQ(runFolderState(ceres(), rows[1]), RunFolderState::Complete);

    // Staged outputs without a journal are an uncommitted restore: removed.
    putBytes(ceres() + ".restore-OUT3.SG", "never committed");
    RecoverRunHistory(ceres(), db());
    EXPECT_FALSE(QFileInfo::exists(ceres() + ".restore-OUT3.SG"));
    EXPECT_EQ(bytesOf(ceres() + "OUT3.SG"), "out 3");
}

// A FIFO or an oversized file in the place of a run record is not read (a
// FIFO would block the window for ever).
TEST_F(Runs, ARecordThatIsAFifoOrTooLargeShowsTheRunAsMissing) {
    const RunRecord run = KeepRun(ceres(), db(), true, "x");
    const QString record = runFolder(ceres(), 1) + "RUN.TXT";
    QFile::remove(record);
    ASSERT_EQ(mkfifo(QFile::encodeName(record).constData(), 0600), 0);
    EXPECT_EQ(runFolderState(ceres(), run), RunFolderState::Missing);
    QFile::remove(record);
    QFile big(record);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(2) << 20));
    big.close();
    EXPECT_EQ(runFolderState(ceres(), run), RunFolderState::Missing);
}

TEST(RunSummaryReading, StageDatesFollowThePlantingYearAcrossTheYearEnd) {
    const QStringList lines = {
        "         Experiment      : xxyy9601 Over the year end",
        "         Planting date   : 1996-11-20",
        "  DATE   DOY  GROWTH STAGE              BIOMASS    LAI   DAP  DEG.DAYS",
        "20 NOV   325  SOWING                          0   0.00     0         0",
        "15 JAN    15  FLOWERING                     900   4.10    56      1000",
        "28 FEB    59  PHYSIOLOGICAL MATURITY       1512   1.60   100      1800",
        "",
        " Water balance by stage (mm)",
        "  From                      To                         RAIN  IRRIG RUNOFF   EVAP TRANSP  "
        "DRAIN",
        "  Simulation start          Sowing                     10.0    0.0    0.0    5.0    0.0   "
        " 0.0",
        "  Sowing                    Physiological maturity    200.5   50.0   10.0   80.0  150.0   "
        " 3.0",
        "",
    };
    const RunSummary s = ReadRunSummary(lines);
    EXPECT_EQ(s.experimentCode, "xxyy9601");
    EXPECT_EQ(s.experimentTitle, "Over the year end");
    EXPECT_EQ(s.floweringDate, QDate(1997, 1, 15));
    EXPECT_EQ(s.maturityDate, QDate(1997, 2, 28));
    EXPECT_EQ(s.seasonDays, 100);
    EXPECT_DOUBLE_EQ(s.biomass, 15.12); // from the maturity row, g/m2 / 100
    EXPECT_DOUBLE_EQ(s.rain, 210.5);
    EXPECT_DOUBLE_EQ(s.irrigationMm, 50.0);
    EXPECT_DOUBLE_EQ(s.waterUse, 235.0);

    // Lines that are not a model's output give an empty summary, never a throw.
    const RunSummary none = ReadRunSummary({"garbage", ":", "12 XX", "From To RAIN TRANSP", "1 2"});
    EXPECT_TRUE(std::isnan(none.biomass));
    EXPECT_FALSE(none.maturityDate.isValid());
}

// Blanks file fields of the last experiment of SGEXP.DIR: line 1 holds File 2,
// line 2 File 4 to File 9.
void blankExperimentFiles(const QString &ceres,
                          std::initializer_list<cropfiles::experiment::Line2Field> line2,
                          bool file2) {
    namespace x = cropfiles::experiment;
    ExperimentRecord e = ReadExperiments(ceres).back();
    const auto blank = [](QString &line, int start, int width) {
        line = line.leftJustified(start - 1 + width, u' ');
        line.replace(start - 1, width, QString(width, u' '));
    };
    if (file2)
        blank(e.line1, cropfiles::start(x::kLine1, x::File2), x::kLine1[x::File2].width);
    for (const auto field : line2)
        blank(e.line2, cropfiles::start(x::kLine2, field), x::kLine2[field].width);
    ReplaceExperiment(ceres, e);
}

// A blank file field of the experiment is the file of its usual name, as the
// model reads it, so every user of the list takes the same files; a needed
// file that cannot be found stops "Run Model" naming it instead of letting the
// model fall back to a default soil.
TEST_F(Runs, TheFilesOfARunTakeTheUsualNameForABlankFieldAndNameAMissingOne) {
    namespace x = cropfiles::experiment;
    blankExperimentFiles(ceres(), {x::File4, x::File6}, true);
    const RunFiles files = ListRunFiles(ceres());
    EXPECT_EQ(files.weather(), "HCHF0408.W96");
    EXPECT_EQ(files.management(), "CROPMAN.sg8");
    EXPECT_EQ(files.soil(), "sprofile.sg2");
    EXPECT_EQ(files.initial(), "HCHF9601.SG5");
    EXPECT_EQ(files.genetics(), "genetics.sg9");
    const QStringList present = files.presentNames();
    ASSERT_FALSE(present.isEmpty());
    EXPECT_EQ(present.front(), "SGEXP.DIR");
    for (const char *name : {"CROPMAN.sg8", "sprofile.sg2", "genetics.sg9", "HCHF9601.SG5"})
        EXPECT_TRUE(present.contains(name)) << name;
    EXPECT_NO_THROW(CheckRunFiles(files));

    ASSERT_TRUE(QFile::remove(ceres() + "sprofile.sg2"));
    EXPECT_EQ(ListRunFiles(ceres()).missing().size(), 1u);
    SharedState state;
    state.gSystemPath = m_bundle.path();
    state.gCeresPath = ceres();
    putBytes(ceres() + "OUT1.SG", "an earlier run");
    try {
        runCropModel(state);
        FAIL() << "the model ran without its soil profile";
    } catch (const UserError &e) {
        EXPECT_EQ(e.title(), kRunErrorTitle);
        EXPECT_TRUE(e.text().contains("sprofile.sg2")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("File 4")) << e.text().toStdString();
    }
    EXPECT_EQ(state.gCeresRunCount, 0);
    EXPECT_EQ(bytesOf(ceres() + "OUT1.SG"), "an earlier run"); // the model was not started
}

// The runs table and its CSV show each quantity at its precision, and the
// run's title says what the run used, whatever the experiment's title says.
TEST(RunTexts, NumbersAtTheirPrecisionAndATitleFromTheRunItself) {
    RunRecord run;
    run.number = 3;
    RunSummary &s = run.summary;
    s.experimentTitle = "Highfield spring sowing, auto irrigation";
    s.variety = "1 Amberstalk";
    s.irrigation = "1 None";
    s.sowingDate = QDate(1996, 4, 16);
    s.biomass = 8.780000000000001;
    s.seasonDays = 131.00000000000003;
    s.rain = 414.90000000000003;
    s.irrigationMm = 0.30000000000000004;
    s.waterUse = 378.80000000000007;
    const struct {
        int column;
        const char *text;
    } cases[] = {
        {5, "Amberstalk, rainfed, sown 1996-04-16"},
        {10, "8.78"},
        {13, "131"},
        {14, "414.9"},
        {15, "0.3"},
        {16, "378.8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(runCellText(run, c.column, false), c.text);
    }
    s.irrigation = "3 Automatic";
    EXPECT_EQ(runTitle(s), "Amberstalk, automatic irrigation, sown 1996-04-16");
    RunSummary titleOnly;
    titleOnly.experimentTitle = "Only a title";
    EXPECT_EQ(runTitle(titleOnly), "Only a title");
}

// A run's label takes at most its width: a longer one is refused naming the
// width and the old label stays; texts stored longer by other means are read
// at their widths, so they never flood the runs window.
TEST_F(Runs, RunTextsKeepTheirWidths) {
    KeepRun(ceres(), db(), true, "first");
    RenameRun(db(), 1, QString(kRunLabelWidth, u'l'));
    try {
        RenameRun(db(), 1, QString(kRunLabelWidth + 1, u'm'));
        ADD_FAILURE() << "a label longer than its width was stored";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.text().contains(QString::number(kRunLabelWidth))) << e.text().toStdString();
    }
    EXPECT_EQ(ReadRuns(db())[0].label, QString(kRunLabelWidth, u'l'));
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "runs-long");
        c.setDatabaseName(db());
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        q.prepare("UPDATE ModelRuns SET Label = ?, Experiment = ?, Title = ?");
        const QString huge(1 << 20, u'x');
        q.addBindValue(huge);
        q.addBindValue(huge);
        q.addBindValue(huge);
        ASSERT_TRUE(q.exec());
    }
    QSqlDatabase::removeDatabase("runs-long");
    const RunRecord run = ReadRuns(db())[0];
    EXPECT_EQ(run.label.size(), kRunLabelWidth);
    EXPECT_EQ(run.summary.experimentCode.size(), kRunCodeWidth);
    EXPECT_EQ(run.summary.experimentTitle.size(), kRunTitleWidth);
}

} // namespace
} // namespace zarn::test
