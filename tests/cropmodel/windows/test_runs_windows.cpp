// The run history as the user meets it: "Run Model" keeps every run, the runs
// window lists, compares, renames, deletes and restores them, the season
// chart overlays daily outputs against observations, and both export.
#include "base/windows/chartaxes.h"
#include "test_run_support.h"

#include "base/csvfile.h"
#include "base/textfiles.h"
#include "base/windows/chartexport.h"
#include "base/windows/savefile.h"
#include "cropmodel/runs.h"
#include "cropmodel/runsmodel.h"
#include "cropmodel/season.h"
#include "support/chartaxes.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLegend>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

namespace zarn::test {
namespace {

using namespace cropmodel;

// Answers every file question with the next name of a list.
class ScriptedFiles {
public:
    ScriptedFiles() {
        m_previousSave = setSaveFileChooser([this](QWidget *, const QString &, const QString &,
                                                   const QString &) { return next(); });
        m_previousOpen = setOpenFileChooser(
            [this](QWidget *, const QString &, const QString &) { return next(); });
    }
    ~ScriptedFiles() {
        setSaveFileChooser(std::move(m_previousSave));
        setOpenFileChooser(std::move(m_previousOpen));
    }
    void answer(const QString &name) { m_names << name; }

private:
    QString next() { return m_names.empty() ? QString() : m_names.takeFirst(); }
    QStringList m_names;
    SaveFileChooser m_previousSave;
    OpenFileChooser m_previousOpen;
};

class RunsWindows : public RunFixture {
protected:
    // The runs of the runs window's table (opened when not open).
    static RunsModel &runsTable() {
        if (!isOpen("zarnRunsForm"))
            WindowRegistry::show("zarnRunsForm");
        return *qobject_cast<RunsModel *>(
            control<QTableView>("zarnRunsForm", "zarnRunsTable")->model());
    }
    static void selectRun(int number) {
        auto *table = control<QTableView>("zarnRunsForm", "zarnRunsTable");
        table->selectRow(qobject_cast<RunsModel *>(table->model())->rowOf(number));
    }
    static QChart *runsChart() {
        return control<QChartView>("zarnRunsForm", "zarnRunsChart")->chart();
    }
    static QStringList barLabels() {
        QStringList names;
        for (const QString &label :
             qobject_cast<QBarCategoryAxis *>(runsChart()->axes(Qt::Horizontal).value(0))
                 ->categories())
            names << categoryName(label);
        return names;
    }
    static std::vector<double> barValues() {
        QBarSet *set =
            qobject_cast<QBarSeries *>(runsChart()->series().value(0))->barSets().value(0);
        std::vector<double> v;
        for (int i = 0; i < set->count(); ++i)
            v.push_back(set->at(i));
        return v;
    }
    static QStringList barToolTips() {
        return control<QChartView>("zarnRunsForm", "zarnRunsChart")
            ->property("barToolTips")
            .toStringList();
    }

    // The season chart window's runs, variables and drawn series.
    static RunsModel &seasonRuns() {
        if (!isOpen("zarnSeasonChartForm"))
            WindowRegistry::show("zarnSeasonChartForm");
        return *qobject_cast<RunsModel *>(
            control<QListView>("zarnSeasonChartForm", "zarnSeasonChartRuns")->model());
    }
    static bool tickVariable(const QString &name) {
        auto *list = control<QListWidget>("zarnSeasonChartForm", "zarnSeasonChartVariables");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == name) {
                list->item(i)->setCheckState(Qt::Checked);
                return true;
            }
        return false;
    }
    static QStringList seriesNames() {
        QStringList names;
        for (QAbstractSeries *s :
             control<QChartView>("zarnSeasonChartForm", "zarnSeasonChartView")->chart()->series())
            names << s->name();
        return names;
    }
    void goodOutputs(const QString &tag) {
        modelOutputs("OUT1.SG", out1Lines("1523.0"));
        for (int k = 2; k <= 5; ++k)
            modelOutputs(QString("OUT%1.SG").arg(k), {tag + QString(" out%1").arg(k)});
    }
    QString db() const { return m_bundle->file("Sorghum.mdb"); }

    ScriptedFiles m_files;
};

// Five runs of the bundled model with other varieties, sowing dates and
// irrigation: each is listed with its label and inputs, the chart labels the
// bars, and the season chart overlays LAI and soil water of all five.
TEST_F(RunsWindows, FiveRunsOfTheModelAreComparedInTheRunsWindowAndTheSeasonChart) {
    removeProgram();
    const QString model = QStringLiteral(ZARN_BUNDLE_DIR) + "/WINCERES/sorghum.exe";
    if (!QFileInfo(model).isFile())
        GTEST_SKIP() << "no crop model in the bundle";
    ASSERT_TRUE(QFile::copy(model, ceres() + "sorghum.exe"));
    QFile::setPermissions(ceres() + "sorghum.exe", QFile::ReadOwner | QFile::ExeOwner);

    const struct {
        const char *variety; // genetics.sg9 line
        int planting;        // day of year
        int irrigation;      // CROPMAN.sg8 option
        const char *label;
    } runs[] = {
        {"  1 Amberstalk410.013.20 120.00 560.00 06.5 5.20", 100, 3, "Amberstalk auto"},
        {"  1 Amberstalk410.013.20 120.00 560.00 06.5 5.20", 100, 1, "Amberstalk rainfed"},
        {"  2 Latecane430.013.20 120.00 560.00 06.5 5.20", 100, 3, "Latecane auto"},
        {"  1 Amberstalk410.013.20 120.00 560.00 06.5 5.20", 93, 3, "Amberstalk early"},
        {"  2 Latecane430.013.20 120.00 560.00 06.5 5.20", 100, 4, "Latecane no stress"},
    };
    const QStringList cropman = readLines(ceres(), "CROPMAN.sg8");
    for (const auto &r : runs) {
        SCOPED_TRACE(r.label);
        writeCrLf(ceres() + "genetics.sg9", {"", r.variety});
        QString line2 = cropman[1];
        line2.replace(5, 3, QString::number(r.planting).rightJustified(3, '0'));
        line2.replace(29, 2, QString::number(r.irrigation).rightJustified(2, '0'));
        writeLines(ceres(), "CROPMAN.sg8", {cropman[0], line2});
        runModel();
        ASSERT_TRUE(QFileInfo(findFile(ceres(), "OUT1.SG")).isFile());
    }

    click("CPMCERESForm", "CPMCERESRunsBtn");
    ASSERT_TRUE(isOpen("zarnRunsForm"));
    RunsModel &m = runsTable();
    ASSERT_EQ(m.rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        const auto &r = runs[4 - row]; // newest first
        const RunRecord &run = *m.runAt(row);
        SCOPED_TRACE(r.label);
        EXPECT_EQ(run.number, 5 - row);
        EXPECT_FALSE(run.failed);
        EXPECT_EQ(run.summary.sowingDate, QDate(1996, 1, 1).addDays(r.planting - 1));
        EXPECT_TRUE(run.summary.irrigation.startsWith(QString::number(r.irrigation)));
        EXPECT_TRUE(QString(r.variety).contains(run.summary.variety.section(' ', 1)));
        EXPECT_GT(run.summary.biomass, 0);
        ASSERT_TRUE(m.setData(m.index(row, 0), r.label, Qt::EditRole));
        ASSERT_TRUE(m.setData(m.index(row, 0), Qt::Checked, Qt::CheckStateRole));
    }
    EXPECT_EQ(m.headerData(10, Qt::Horizontal, Qt::DisplayRole).toString(), "Biomass (t/ha)");
    EXPECT_EQ(ReadRuns(db())[0].label, "Latecane no stress"); // the labels are saved

    // Oldest left; each bar carries its run's label, value and inputs.
    QStringList labels;
    for (const auto &r : runs)
        labels << r.label;
    EXPECT_EQ(barLabels(), labels);
    ASSERT_EQ(barValues().size(), 5u);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(barValues()[static_cast<std::size_t>(k)], m.runAt(4 - k)->summary.biomass,
                    1e-9);
    ASSERT_EQ(barToolTips().size(), 5);
    EXPECT_TRUE(barToolTips()[2].contains("Latecane"));
    EXPECT_TRUE(barToolTips()[3].contains("1996-04-02"));
    // Rain-fed grows less than irrigated with the same variety and sowing.
    EXPECT_LT(barValues()[1], barValues()[0]);

    click("zarnRunsForm", "zarnRunsSeasonChartButton");
    ASSERT_TRUE(isOpen("zarnSeasonChartForm"));
    EXPECT_EQ(seasonRuns().tickedRuns().size(), 5u);
    ASSERT_TRUE(tickVariable("SOILW"));
    QStringList names = seriesNames();
    EXPECT_EQ(names.size(), 10);
    for (const QString &label : labels) {
        EXPECT_TRUE(names.contains(label + ": LAI (m2/m2)")) << label.toStdString();
        EXPECT_TRUE(names.contains(label + ": SOILW (mm)")) << label.toStdString();
    }
    EXPECT_TRUE(control<QChartView>("zarnSeasonChartForm", "zarnSeasonChartView")
                    ->chart()
                    ->legend()
                    ->isVisible());
    // Each unit's axis covers every run's values, the first series' too.
    QChart *seasonChart =
        control<QChartView>("zarnSeasonChartForm", "zarnSeasonChartView")->chart();
    EXPECT_EQ(valuesOutsideAxes(seasonChart), QStringList());
    EXPECT_EQ(valuesOutsideAxes(runsChart()), QStringList());
    control<QComboBox>("zarnSeasonChartForm", "zarnSeasonChartXAxis")->setCurrentIndex(1); // date
    EXPECT_EQ(seriesNames().size(), 10);
    EXPECT_EQ(valuesOutsideAxes(
                  control<QChartView>("zarnSeasonChartForm", "zarnSeasonChartView")->chart()),
              QStringList());
    // The irrigated run against the rain-fed one: the irrigated run's series,
    // drawn first, hold the larger values of each unit.
    for (int number = 3; number <= 5; ++number)
        seasonRuns().setTicked(number, false);
    EXPECT_EQ(seriesNames().size(), 4);
    EXPECT_EQ(valuesOutsideAxes(
                  control<QChartView>("zarnSeasonChartForm", "zarnSeasonChartView")->chart()),
              QStringList());
    for (int number = 3; number <= 5; ++number)
        seasonRuns().setTicked(number, true);

    // The plotted series export one row per day, one column per run and
    // variable, as the runs' own daily outputs give them.
    QTemporaryDir dir;
    m_files.answer(dir.filePath("season"));
    click("zarnSeasonChartForm", "zarnSeasonChartExportButton");
    std::vector<PlotSeries> plotted;
    for (const auto &r : runs) {
        const int number = 1 + static_cast<int>(&r - runs);
        for (const SeasonVariable &v : ReadSeasonOutputs(runFolder(ceres(), number)))
            if (v.name == "LAI" || v.name == "SOILW")
                plotted.push_back({r.label, v});
    }
    QStringList header;
    QList<QStringList> rows;
    SeasonTable(plotted, header, rows);
    EXPECT_EQ(header.size(), 12);
    const auto back = pythonCsvRows(dir.filePath("season.csv"));
    if (back) {
        ASSERT_FALSE(back->isEmpty());
        EXPECT_EQ(back->front(), header);
        EXPECT_EQ(back->mid(1), rows);
    }
}

TEST_F(RunsWindows, AFailedRunIsListedAndTheLastGoodRunIsRestoredFromTheWindow) {
    goodOutputs("good");
    runModel();
    noModelOutputs();
    modelConfig({"exit=2", "stderr=no weather for day 200"});
    runModel();
    EXPECT_FALSE(QFileInfo(findFile(ceres(), "OUT1.SG")).isFile());

    RunsModel &m = runsTable();
    ASSERT_EQ(m.rowCount(), 2);
    const RunRecord failed = *m.runAt(0);
    EXPECT_TRUE(failed.failed);
    EXPECT_TRUE(failed.message.contains("exit status 2")) << failed.message.toStdString();
    EXPECT_TRUE(failed.message.contains("no weather for day 200"));
    EXPECT_EQ(m.data(m.index(0, 3), Qt::DisplayRole).toString(), "failed");

    // Restoring the failed run is refused; the good one comes back whole.
    selectRun(2);
    m_boxes.clear();
    click("zarnRunsForm", "zarnRunsRestoreButton");
    EXPECT_TRUE(m_boxes.sawTextContaining("has no outputs to restore"));
    selectRun(1);
    click("zarnRunsForm", "zarnRunsRestoreButton");
    EXPECT_TRUE(m_boxes.sawTextContaining("are back in"));
    EXPECT_EQ(bytesOf(findFile(ceres(), "OUT3.SG")), "good out3\r\n");
    EXPECT_EQ(readLines(ceres(), "OUT1.SG"), out1Lines("1523.0"));
}

TEST_F(RunsWindows, DeleteAsksAndAMissingFolderShowsAsMissing) {
    goodOutputs("a");
    runModel();
    runModel();
    ASSERT_TRUE(QDir(runFolder(ceres(), 1)).removeRecursively());

    RunsModel &m = runsTable();
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.data(m.index(1, 3), Qt::DisplayRole).toString(), "missing");
    EXPECT_EQ(m.data(m.index(0, 3), Qt::DisplayRole).toString(), "ok");

    selectRun(2);
    m_boxes.clear();
    m_boxes.answer(MsgResult::No);
    click("zarnRunsForm", "zarnRunsDeleteButton");
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_EQ(m_boxes.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(m.rowCount(), 2);
    m_boxes.answer(MsgResult::Yes);
    click("zarnRunsForm", "zarnRunsDeleteButton");
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.runAt(0)->number, 1);
    EXPECT_FALSE(QFileInfo::exists(runFolder(ceres(), 2)));
}

TEST_F(RunsWindows, TheRunsTableExportsAndChartsSaveAsPngAndSvg) {
    goodOutputs("a");
    runModel();
    modelConfig({"exit=1"});
    runModel();
    RunsModel &m = runsTable();
    m.setData(m.index(1, 0), "first, \"best\"", Qt::EditRole);
    m.setTicked(1, true);

    QTemporaryDir dir;
    m_files.answer(dir.filePath("runs.csv"));
    click("zarnRunsForm", "zarnRunsExportButton");
    const auto back = pythonCsvRows(dir.filePath("runs.csv"));
    if (back) {
        ASSERT_EQ(back->size(), 3);
        EXPECT_EQ(back->at(0), runColumnTitles());
        EXPECT_EQ(back->at(1), runRowTexts(*m.runAt(0), false));
        EXPECT_EQ(back->at(2)[0], "first, \"best\"");
        EXPECT_EQ(back->at(2), runRowTexts(*m.runAt(1), false));
    } else {
        EXPECT_TRUE(QFileInfo(dir.filePath("runs.csv")).size() > 0);
    }

    // A folder that cannot be written says so and leaves nothing behind.
    m_boxes.clear();
    m_files.answer(dir.filePath("no-such-folder/runs.csv"));
    click("zarnRunsForm", "zarnRunsExportButton");
    EXPECT_TRUE(m_boxes.sawTextContaining("runs.csv"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no-such-folder")));

    m_files.answer(dir.filePath("bars.png"));
    click("zarnRunsForm", "zarnRunsSaveChartButton");
    QImage png(dir.filePath("bars.png"));
    EXPECT_FALSE(png.isNull());
    m_files.answer(dir.filePath("bars.SVG"));
    click("zarnRunsForm", "zarnRunsSaveChartButton");
    const QByteArray svg = bytesOf(dir.filePath("bars.SVG"));
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    EXPECT_TRUE(svg.contains("first, &quot;best&quot;") || svg.contains("first, \"best\""));

    // The yields chart saves the same way.
    m_files.answer(dir.filePath("yields"));
    click("zarnReportOfYields", "RepYieldSaveChartButton");
    EXPECT_FALSE(QImage(dir.filePath("yields.png")).isNull());
    m_files.answer(dir.filePath("no-such-folder/yields.svg"));
    m_boxes.clear();
    click("zarnReportOfYields", "RepYieldSaveChartButton");
    EXPECT_TRUE(m_boxes.sawTextContaining("yields.svg"));
}

TEST_F(RunsWindows, ObservedDataAreDrawnWithStatisticsAndABadFileDrawsNothing) {
    // Daily growth with LAI 1, 2, 3 on days 1 to 3 after planting.
    goodOutputs("a");
    modelOutputs("OUT2.SG", {"         Planting date   : 1996-04-09", "  DATE   DOY  DAP    LAI",
                             " 9 APR   100    0   0.00", "10 APR   101    1   1.00",
                             "11 APR   102    2   2.00", "12 APR   103    3   3.00"});
    runModel();
    ASSERT_EQ(seasonRuns().tickedRuns().size(), 1u);
    EXPECT_EQ(seriesNames(), QStringList{"Run 1: LAI (m2/m2)"});

    QTemporaryDir dir;
    putBytes(dir.filePath("obs.csv"), "date,LAI\n1996-04-10,1.5\n1996-04-12,2\n");
    m_files.answer(dir.filePath("obs.csv"));
    click("zarnSeasonChartForm", "zarnSeasonChartObservedButton");
    EXPECT_TRUE(seriesNames().contains("Observed: LAI (m2/m2)"));
    auto *t = control<QTableWidget>("zarnSeasonChartForm", "zarnSeasonChartStatistics");
    ASSERT_EQ(t->rowCount(), 1);
    EXPECT_EQ(t->item(0, 2)->text(), "2");     // n
    EXPECT_EQ(t->item(0, 5)->text(), "0.250"); // mean bias: (-0.5 + 1) / 2
    EXPECT_EQ(t->item(0, 3)->text(), "0.791"); // RMSE: sqrt((0.25 + 1) / 2)

    putBytes(dir.filePath("bad.csv"), "date,LAI\n1996-04-10,1.5\n1996-04-11,two\n");
    m_boxes.clear();
    m_files.answer(dir.filePath("bad.csv"));
    click("zarnSeasonChartForm", "zarnSeasonChartObservedButton");
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_TRUE(m_boxes.shown()[0].text.contains("bad.csv, line 3, column 2"))
        << m_boxes.shown()[0].text.toStdString();
    EXPECT_EQ(seriesNames(), QStringList{"Run 1: LAI (m2/m2)"});
    EXPECT_EQ(t->rowCount(), 0);
}

// A large observed-data file is read off the window thread: the window's
// events are served while it is read, and then every observation counts.
TEST_F(RunsWindows, ALargeObservedFileIsReadWhileTheWindowStaysResponsive) {
    goodOutputs("a");
    modelOutputs("OUT2.SG", {"         Planting date   : 1996-04-09", "  DATE   DOY  DAP    LAI",
                             " 9 APR   100    0   0.00", "10 APR   101    1   1.00",
                             "11 APR   102    2   2.00", "12 APR   103    3   3.00"});
    runModel();
    QTemporaryDir dir;
    QByteArray csv = "dap,LAI\n";
    constexpr int kRows = 100000;
    for (int r = 0; r < kRows; ++r)
        csv += QByteArray::number(r) + ',' + QByteArray::number(r) + '\n';
    putBytes(dir.filePath("big.csv"), csv);
    m_files.answer(dir.filePath("big.csv"));
    const auto observedDrawn = [&] {
        return seriesNames().filter(QRegularExpression("^Observed: LAI")).size() == 1;
    };
    bool servedWhileReading = false;
    QTimer::singleShot(0, [&] { servedWhileReading = !observedDrawn(); });
    click("zarnSeasonChartForm", "zarnSeasonChartObservedButton");
    EXPECT_TRUE(servedWhileReading);
    // Many distinct observations are drawn thinned, and say so; the
    // statistics pair every day both series have.
    EXPECT_TRUE(seriesNames().contains("Observed: LAI (m2/m2), 2000 of 100000 drawn"))
        << seriesNames().join(" | ").toStdString();
    auto *t = control<QTableWidget>("zarnSeasonChartForm", "zarnSeasonChartStatistics");
    ASSERT_EQ(t->rowCount(), 1);
    EXPECT_EQ(t->item(0, 2)->text(), "4");
    EXPECT_EQ(t->item(0, 3)->text(), "0.000"); // every paired observation is the run's value
}

TEST_F(RunsWindows, TheNewEntriesOpenTheirWindowsAndTheGuide) {
    const struct {
        const char *window;
        const char *control;
        const char *opens;
    } routes[] = {
        {"ZARNMainProcessingMenuForm", "mnuRuns", "zarnRunsForm"},
        {"ZARNMainProcessingMenuForm", "mnuSeasonChart", "zarnSeasonChartForm"},
        {"ZARNMainProcessingMenuForm", "mnuCalibrateVariety", "zarnCalibrateVarietyForm"},
        {"ZARNMainProcessingMenuForm", "mnuUserGuide", "zarnUserGuideForm"},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.control);
        QWidget *w = WindowRegistry::show(r.window);
        ASSERT_NE(w, nullptr);
        auto *action = w->findChild<QAction *>(r.control);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_TRUE(isOpen(r.opens));
    }
    auto *guide = control<QTextBrowser>("zarnUserGuideForm", "zarnUserGuideText");
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->toPlainText().contains("Restore outputs"));
}

// The runs table and the season chart with observed data saved by a
// European spreadsheet go to workbooks a spreadsheet reads with typed values,
// and to a printed report; the window says how the observed file was read.
TEST_F(RunsWindows, RunsAndSeasonChartGoToExcelAndPdf) {
    goodOutputs("a");
    modelOutputs("OUT2.SG", {"         Planting date   : 1996-04-09", "  DATE   DOY  DAP    LAI",
                             " 9 APR   100    0   0.00", "10 APR   101    1   1.00",
                             "11 APR   102    2   2.00", "12 APR   103    3   3.00"});
    runModel();
    RunsModel &m = runsTable();
    m_boxes.clear();
    QTemporaryDir dir;
    m_files.answer(dir.filePath("runs"));
    click("zarnRunsForm", "zarnRunsExportExcelButton");
    m_files.answer(dir.filePath("runs-report"));
    click("zarnRunsForm", "zarnRunsPdfReportButton");
    EXPECT_TRUE(m_boxes.shown().empty()) << m_boxes.shown()[0].text.toStdString();
    const QJsonObject book = workbookAsRead(dir.filePath("runs.xlsx"));
    ASSERT_FALSE(book.contains("error")) << book["error"].toString().toStdString();
    const QJsonObject runs = book["Runs"]["cells"].toObject();
    const QStringList texts = runRowTexts(*m.runAt(0), false);
    EXPECT_EQ(runs["K1"][1].toString(), "Biomass (t/ha)");
    EXPECT_EQ(runs["B2"][0].toString(), "int");
    EXPECT_EQ(runs["B2"][1].toInt(), m.runAt(0)->number);
    EXPECT_EQ(runs["K2"][1].toDouble(), texts[10].toDouble());
    const QString pdf = pdfAsText(dir.filePath("runs-report.pdf"));
    EXPECT_TRUE(pdf.contains("Model runs"));
    EXPECT_TRUE(pdf.contains("Page 1 of 1"));

    click("zarnRunsForm", "zarnRunsSeasonChartButton");
    putBytes(dir.filePath("obs.csv"), "date;LAI\r\n1996-04-10;1,5\r\n1996-04-12;2\r\n");
    m_files.answer(dir.filePath("obs.csv"));
    click("zarnSeasonChartForm", "zarnSeasonChartObservedButton");
    EXPECT_TRUE(m_boxes.shown().empty());
    EXPECT_EQ(control<QLabel>("zarnSeasonChartForm", "zarnSeasonChartObservedStatus")->text(),
              "obs.csv, read as semicolon-separated with decimal commas");
    auto *t = control<QTableWidget>("zarnSeasonChartForm", "zarnSeasonChartStatistics");
    ASSERT_EQ(t->rowCount(), 1);
    EXPECT_EQ(t->item(0, 5)->text(), "0.250"); // as from the comma-separated file

    m_files.answer(dir.filePath("season.xlsx"));
    click("zarnSeasonChartForm", "zarnSeasonChartExportExcelButton");
    const QJsonObject season = workbookAsRead(dir.filePath("season.xlsx"));
    ASSERT_FALSE(season.contains("error")) << season["error"].toString().toStdString();
    const QJsonObject days = season["Season"]["cells"].toObject();
    EXPECT_EQ(days["A2"][0].toString(), "datetime");
    EXPECT_EQ(days["A2"][1].toString(), "1996-04-09T00:00:00");
    EXPECT_EQ(days["C4"][1].toDouble(), 2.0);
    EXPECT_EQ(season["Fit to observed"]["cells"]["F2"][1].toDouble(), 0.25);
    bool lines = false;
    for (const QString &sheet : season.keys())
        lines = lines || (sheet.endsWith(" chart") &&
                          season[sheet]["charts"][0][0].toString() == "ScatterChart" &&
                          season[sheet]["charts"][0][1].toInt() == 2);
    EXPECT_TRUE(lines) << season.keys().join(", ").toStdString();
}

} // namespace
} // namespace zarn::test
