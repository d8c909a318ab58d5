// Daily outputs through the season, observed data and the agreement
// statistics.
#include "base/csvfile.h"
#include "base/textfiles.h"
#include "cropmodel/season.h"
#include "support/fixtures.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zarn::test {
namespace {

using namespace cropmodel;

// A daily output as the model writes it: a head with the simulation start, a
// header, a units line, day rows over the year end and a text column.
const QStringList kDaily = {
    "*OUT2.SG     Daily growth",
    "         Simulation start: 1996-12-30",
    "         Planting date   : 1996-12-31",
    "  DATE   DOY  DAP   DEG.D    LAI  BIOMASS  STAGE",
    "                    Cd/d              g/m2",
    "30 DEC   365    -    10.0   0.00      0.0  -",
    "31 DEC   366    0    11.0   0.00      0.0  SOWN",
    " 1 JAN     1    1    12.5   0.01      0.5  SOWN",
    " 2 JAN     2    2    13.0   0.02      1.5  EMERG",
    "",
    " At the end of the season:",
    "  DATE   DOY  GROWTH STAGE              BIOMASS    LAI   DAP  DEG.DAYS",
};

TEST(SeasonOutputs, ColumnsCarryTheirUnitsAndDaysCountOnOverTheYearEnd) {
    const std::vector<SeasonVariable> vars = ReadDailyOutputLines(kDaily, "OUT2.SG");
    ASSERT_EQ(vars.size(), 3u); // STAGE is text
    EXPECT_EQ(vars[0].caption(), "DEG.D (Cd/d)");
    EXPECT_EQ(vars[1].caption(), "LAI (m2/m2)"); // no unit in the file: the known one
    EXPECT_EQ(vars[2].caption(), "BIOMASS (g/m2)");
    const auto &lai = vars[1].points;
    ASSERT_EQ(lai.size(), 4u);
    EXPECT_EQ(lai[0].date, QDate(1996, 12, 30));
    EXPECT_EQ(lai[0].dap, kNoDap);
    EXPECT_EQ(lai[1].date, QDate(1996, 12, 31));
    EXPECT_EQ(lai[2].date, QDate(1997, 1, 1));
    EXPECT_EQ(lai[3].dap, 2);
    EXPECT_DOUBLE_EQ(lai[3].value, 0.02);
}

TEST(SeasonOutputs, TheBundledModelsDailyOutputsOfferLaiAndSoilWaterOnce) {
    TempBundle b;
    QProcess p;
    p.setWorkingDirectory(b.ceresPath());
    p.start(findFile(b.ceresPath(), "sorghum.exe"), {});
    if (!p.waitForStarted())
        GTEST_SKIP() << "no crop model in the bundle";
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);

    const std::vector<SeasonVariable> vars = ReadSeasonOutputs(b.ceresPath());
    QStringList captions;
    for (const auto &v : vars)
        captions << v.caption();
    for (const char *c : {"LAI (m2/m2)", "BIOMASS (g/m2)", "SOILW (mm)", "ROOTCM (cm)",
                          "CROPN (kg N/ha)", "TT.SUM (Cd)"})
        EXPECT_TRUE(captions.contains(c)) << c << " in " << captions.join(", ").toStdString();
    EXPECT_EQ(captions.filter("WSTRESS").size(), 1);
    for (const auto &v : vars) {
        SCOPED_TRACE(v.name.toStdString());
        EXPECT_GT(v.points.size(), 60u);
        EXPECT_TRUE(v.points.back().date.isValid());
    }
}

// Simulated P = 2, 4, 6, 7 and observed O = 1, 3, 5, 9 on four common days:
// P - O = 1, 1, 1, -2, mean O = 4.5;
// RMSE = sqrt(7 / 4), nRMSE = 100 RMSE / 4.5, bias = 1 / 4,
// d = 1 - 7 / (6^2 + 2^2 + 2^2 + 7^2) = 1 - 7 / 93.
TEST(ObservedStatistics, MatchAHandCalculationByDateAndByDaysAfterPlanting) {
    SeasonVariable lai;
    lai.name = "LAI";
    const double sim[] = {0.5, 2, 4, 6, 7, 8};
    for (int k = 0; k < 6; ++k)
        lai.points.push_back({QDate(1996, 5, 1).addDays(k), k == 0 ? kNoDap : k, sim[k]});

    QTemporaryDir dir;
    const QString byDate = dir.filePath("by-date.csv");
    // Day 7 has no simulated value; day 5 has no observation of LAI.
    putBytes(byDate, "\xEF\xBB\xBF"
                     "date,SOILW,LAI\r\n"
                     "1996-05-02,100,1\r\n"
                     "1996-05-03,,3\r\n"
                     "1996-05-04,\"1.5\",5\r\n"
                     "1996-05-05,90,9\r\n"
                     "1996-05-06,80,\r\n"
                     "1996-05-09,80,4\r\n");
    const QString byDap = dir.filePath("by-dap.csv");
    putBytes(byDap, "dap,LAI\n1,1\n2,3\n3,5\n4,9\n20,4\n");

    for (const QString &file : {byDate, byDap}) {
        SCOPED_TRACE(file.toStdString());
        const ObservedData obs = ReadObservedData(file);
        const FitStatistics s = CompareWithObserved(lai, obs, "lai");
        EXPECT_EQ(s.n, 4);
        EXPECT_NEAR(s.rmse, std::sqrt(7.0 / 4), 1e-12);
        EXPECT_NEAR(s.nrmse, 100 * std::sqrt(7.0 / 4) / 4.5, 1e-9);
        EXPECT_NEAR(s.meanBias, 0.25, 1e-12);
        EXPECT_NEAR(s.d, 1 - 7.0 / 93, 1e-12);
    }

    // No day in common, or no such column: nothing to compare.
    const ObservedData obs = ReadObservedData(byDap);
    SeasonVariable late = lai;
    for (auto &p : late.points)
        p.dap += 100;
    EXPECT_EQ(CompareWithObserved(late, obs, "LAI").n, 0);
    EXPECT_TRUE(std::isnan(CompareWithObserved(late, obs, "LAI").rmse));
    EXPECT_EQ(CompareWithObserved(lai, obs, "SOILW").n, 0);
}

TEST(ObservedData, ABadFileIsRefusedNamingItsLineAndColumn) {
    QTemporaryDir dir;
    const struct {
        const char *content;
        const char *where;
    } cases[] = {
        {"day,LAI\n1,2\n", "line 1, column 1"},
        {"date\n", "line 1, column 2"},
        {"date,LAI\n1996-05-01,1\n1996-13-01,2\n", "line 3, column 1"},
        {"dap,LAI\n1,2\n2.5,3\n", "line 3, column 1"},
        {"date,LAI,SOILW\n1996-05-01,1,2\n1996-05-02,x1,2\n", "line 3, column 2"},
        {"date,LAI\n1996-05-01,1,9\n", "line 2, column 3"},
        {"date,LAI\n1996-05-01\n", "line 2, column 2"},
        {"date,LAI\n\"1996-05-01\nmore,1\n", "line 2, column 1"},
        {"date,LAI\n1996-05-01,\"1\"x\n", "line 2, column 2"},
        {"date,LAI\n1996-05-01,nan\n", "line 2, column 2"},
        // A day observed twice would count as two pairs in the statistics.
        {"date,LAI\n1996-05-01,1\n1996-05-02,2\n1996-05-01,3\n", "line 4, column 1"},
        {"dap,LAI\n10,1\n10,1.2\n", "line 3, column 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        const QString path = dir.filePath("obs.csv");
        putBytes(path, c.content);
        try {
            ReadObservedData(path);
            ADD_FAILURE() << "accepted";
        } catch (const UserError &e) {
            EXPECT_EQ(e.title(), kObservedErrorTitle);
            EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.where)) << e.text().toStdString();
        }
    }
    EXPECT_THROW(ReadObservedData(dir.filePath("none.csv")), UserError);
}

// An observed-data file is read only when it is a regular file within its
// stated size; a FIFO would block for ever, a huge file fill the memory.
TEST(ObservedData, AFifoOrAnOversizedFileIsRefusedAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.csv");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath("huge.csv");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kObservedLimit + 1)); // sparse: costs no disk
    }
    const struct {
        QString path;
        const char *why;
    } cases[] = {{fifo, "not a regular file"}, {huge, "at most"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        try {
            ReadObservedData(c.path);
            ADD_FAILURE() << "read";
        } catch (const UserError &e) {
            EXPECT_EQ(e.title(), kObservedErrorTitle);
            EXPECT_TRUE(e.text().contains(c.why)) << e.text().toStdString();
        }
    }
}

// A large file is read with progress that only grows to its end, can be
// stopped, and pairs every observation with the run's day.
TEST(ObservedData, ALargeFileIsReadWithProgressAndCanBeStopped) {
    QTemporaryDir dir;
    const QString path = dir.filePath("obs.csv");
    QByteArray csv = "dap,LAI\n";
    SeasonVariable lai{"LAI", "m2/m2", "OUT2.SG", {}};
    for (int day = 0; day < 200; ++day)
        lai.points.push_back({QDate(), day, day * 0.01});
    constexpr int kRows = 100000;
    for (int r = 0; r < kRows; ++r)
        csv += QByteArray::number(r) + ',' + QByteArray::number(r * 0.01) + '\n';
    putBytes(path, csv);

    qint64 last = -1, total = 0;
    int reports = 0;
    const ObservedData data = ReadObservedData(path, [&](qint64 done, qint64 all) {
        EXPECT_GE(done, last);
        last = done;
        total = all;
        ++reports;
        return true;
    });
    EXPECT_EQ(last, total);
    EXPECT_GT(reports, 3);
    ASSERT_EQ(data.rows.size(), std::size_t(kRows));
    const FitStatistics fit = CompareWithObserved(lai, data, "LAI");
    EXPECT_EQ(fit.n, 200); // the days 0-199 both series have
    EXPECT_NEAR(fit.rmse, 0, 1e-9);

    int calls = 0;
    try {
        ReadObservedData(path, [&](qint64, qint64) { return ++calls < 3; });
        ADD_FAILURE() << "not stopped";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.text().contains("stopped")) << e.text().toStdString();
    }
}

// The exported season table reads back with Python's csv module exactly as
// it was made: a header, one row per day, empty cells where a run has no day.
TEST(SeasonTableExport, ReadsBackWithPythonsCsvModule) {
    std::vector<SeasonVariable> vars = ReadDailyOutputLines(kDaily, "OUT2.SG");
    std::vector<PlotSeries> series = {{"Run 1", vars[1]}, {"early, \"wet\"", vars[2]}};
    series[1].variable.points.erase(series[1].variable.points.begin()); // no first day
    QStringList header;
    QList<QStringList> rows;
    SeasonTable(series, header, rows);
    EXPECT_EQ(header,
              QStringList({"date", "dap", "Run 1: LAI (m2/m2)", "early, \"wet\": BIOMASS (g/m2)"}));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringList({"1996-12-30", "", "0", ""}));
    EXPECT_EQ(rows[2], QStringList({"1997-01-01", "1", "0.01", "0.5"}));

    QTemporaryDir dir;
    const QString path = dir.filePath("season.csv");
    writeCsv(path, header, rows);
    const auto back = pythonCsvRows(path);
    if (!back)
        GTEST_SKIP() << "no Python";
    QList<QStringList> expected = {header};
    expected << rows;
    EXPECT_EQ(*back, expected);
}

// Observed data saved by a spreadsheet set up for another language reads as
// the same values, and the reader says how it read the file.
TEST(ObservedData, EuropeanSeparatorsAndDecimalCommasReadAsTheSameValues) {
    QTemporaryDir dir;
    const struct {
        const char *content;
        const char *readAs;
    } cases[] = {
        {"date,LAI,SOILW\n1996-05-01,1.5,\n1996-05-08,2.25,0.3\n",
         "read as comma-separated with decimal points"},
        {"date;LAI;SOILW\r\n1996-05-01;1,5;\r\n1996-05-08;2,25;0,3\r\n",
         "read as semicolon-separated with decimal commas"},
        {"date\tLAI\tSOILW\n1996-05-01\t1.5\t\n1996-05-08\t2.25\t0.3\n",
         "read as tab-separated with decimal points"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        const QString path = dir.filePath("obs.csv");
        putBytes(path, c.content);
        const ObservedData obs = ReadObservedData(path);
        EXPECT_EQ(obs.readAs, QString::fromUtf8(c.readAs));
        EXPECT_EQ(obs.variables, (QStringList{"LAI", "SOILW"}));
        ASSERT_EQ(obs.rows.size(), 2u);
        EXPECT_EQ(obs.rows[1].date, QDate(1996, 5, 8));
        EXPECT_EQ(obs.rows[0].values[0], 1.5);
        EXPECT_TRUE(std::isnan(obs.rows[0].values[1]));
        EXPECT_EQ(obs.rows[1].values[0], 2.25);
        EXPECT_EQ(obs.rows[1].values[1], 0.3);
    }
    // A bad value of a semicolon file is named at its own line and column.
    putBytes(dir.filePath("bad.csv"), "date;LAI\n1996-05-01;1,5\n1996-05-02;x\n");
    try {
        ReadObservedData(dir.filePath("bad.csv"));
        ADD_FAILURE() << "accepted";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.text().contains("line 3, column 2")) << e.text().toStdString();
    }
}

} // namespace
} // namespace zarn::test
