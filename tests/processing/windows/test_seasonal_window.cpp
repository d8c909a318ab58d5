// The seasonal-analysis window as a user drives it: from the main working
// window's menu, a small analysis of two treatments run, summarised, charted,
// stored, reopened and exported; Cancel and bad input.
#include "base/windows/reportexport.h"
#include "base/windows/savefile.h"
#include "calc_fixture.h"
#include "cropmodel/weather.h"
#include "processing/batchplan.h"
#include "processing/batchrun.h"
#include "processing/seasonal.h"
#include "support/chartaxes.h"

#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace zarn::test {

class SeasonalWindowTest : public CalcTest {
protected:
    QWidget *open() {
        WindowRegistry::show("zarnSeasonalAnalysis");
        return WindowRegistry::find("zarnSeasonalAnalysis");
    }
    static bool running(QWidget *w) {
        return w->findChild<QPushButton *>("zarnSeasonalCancelButton")->isEnabled();
    }
    void importWeather() {
        const SharedState &s = shared();
        cropmodel::ImportStationFile(bundle->file("HCHFWS96.W01"), bundle->file("Sorghum.mdb"),
                                     s.gInst, s.gShortSite, 96, false);
    }
    // Runs the event loop until the run has ended (Cancel disabled again).
    static void waitForRun(QWidget *w) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!running(w))
                loop.quit();
        });
        poll.start(20);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    processing::SeasonalAnalysis stored() const {
        const QString db = bundle->file("Sorghum.mdb");
        const auto list = processing::ListSeasonalAnalyses(db);
        return list.isEmpty() ? processing::SeasonalAnalysis{}
                              : processing::LoadSeasonalAnalysis(db, list.first().id);
    }
    static void setFactor(QWidget *w, int n, const QString &factor, const QString &values) {
        auto *box = w->findChild<QComboBox *>(QString("zarnSeasonalFactor%1").arg(n));
        box->setCurrentText(factor);
        w->findChild<QLineEdit *>(QString("zarnSeasonalValues%1").arg(n))->setText(values);
    }
    static void click(QWidget *w, const char *name) { w->findChild<QPushButton *>(name)->click(); }
};

TEST_F(SeasonalWindowTest, TheMenuEntryOpensIt) {
    WindowRegistry::show("ZARNMainProcessingMenuForm");
    QWidget *menu = WindowRegistry::find("ZARNMainProcessingMenuForm");
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction *>("mnuSeasonalAnalysis")->trigger();
    EXPECT_NE(WindowRegistry::find("zarnSeasonalAnalysis"), nullptr);
}

TEST_F(SeasonalWindowTest, AnAnalysisRunsIsSummarisedStoredReopenedAndExported) {
    importWeather();
    auto *w = open();
    ASSERT_NE(w, nullptr);
    w->findChild<QSpinBox *>("zarnSeasonalYears")->setValue(3);
    setFactor(w, 1, "Sowing day", "100, 130");
    setFactor(w, 2, "Irrigation", "none, automatic");
    click(w, "zarnSeasonalRunButton");
    EXPECT_TRUE(messages->shown().empty());
    waitForRun(w);
    const processing::SeasonalAnalysis a = stored();
    ASSERT_EQ(a.seasons.size(), 12);
    EXPECT_EQ(a.treatments.size(), 4);
    auto *table = w->findChild<QTableWidget *>("zarnSeasonalSummary");
    EXPECT_EQ(table->rowCount(), 20); // five measures per treatment
    EXPECT_EQ(table->item(0, 0)->text(), "Sowing day 100, Irrigation none");
    const QString best = w->findChild<QLabel *>("zarnSeasonalBest")->text();
    EXPECT_TRUE(best.contains("Ranked by mean full-cost margin")) << best.toStdString();
    EXPECT_TRUE(best.contains("probability of a loss")) << best.toStdString();
    EXPECT_EQ(table->item(3, 1)->text(),
              "Process balance (labour and energy of the calculation only) ($)");
    EXPECT_EQ(table->item(4, 1)->text(), "Full-cost margin ($)");
    EXPECT_EQ(w->findChild<QComboBox *>("zarnSeasonalSaved")->count(), 1);
    for (const char *chart : {"zarnSeasonalBoxChart", "zarnSeasonalCdfChart"})
        EXPECT_EQ(valuesOutsideAxes(w->findChild<QChartView *>(chart)->chart()), QStringList())
            << chart;

    // Reopened from the database, the same summary.
    const QString firstMean = table->item(3, 3)->text();
    w->close();
    flush();
    w = open();
    table = w->findChild<QTableWidget *>("zarnSeasonalSummary");
    EXPECT_EQ(table->rowCount(), 0);
    click(w, "zarnSeasonalOpenButton");
    ASSERT_EQ(table->rowCount(), 20);
    EXPECT_EQ(table->item(3, 3)->text(), firstMean);

    QTemporaryDir out;
    const QString path = out.filePath("seasons.csv");
    const SaveFileChooser previous = setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    click(w, "zarnSeasonalExportButton");
    const QString svg = out.filePath("curves.svg");
    setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return svg; });
    click(w, "zarnSeasonalSaveCdfButton");
    setSaveFileChooser(previous);
    EXPECT_TRUE(bytesOf(svg).contains("<svg"));
    const QList<QByteArray> lines = bytesOf(path).split('\n');
    ASSERT_EQ(lines.size(), 1 + 12 + 1); // header, seasons, the end of the last line
    EXPECT_TRUE(lines[0].startsWith("treatment,year,simulated,biomass (t/ha)"));
}

// "Save plan..." writes the analysis set up in the window as a plan; run
// headless, it stores the seasons the window stores, and the stored analysis
// opens in the window like one of its own.
TEST_F(SeasonalWindowTest, ASavedPlanRunsHeadlessWithTheWindowsSeasons) {
    importWeather();
    auto *w = open();
    w->findChild<QSpinBox *>("zarnSeasonalYears")->setValue(3);
    setFactor(w, 1, "Sowing day", "100, 130");
    click(w, "zarnSeasonalRunButton");
    waitForRun(w);
    const processing::SeasonalAnalysis inWindow = stored();
    ASSERT_EQ(inWindow.seasons.size(), 6);

    QTemporaryDir out;
    const QString path = out.filePath("analysis.json");
    const SaveFileChooser previous = setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    click(w, "zarnSeasonalSavePlanButton");
    setSaveFileChooser(previous);
    EXPECT_TRUE(messages->shown().empty());
    const processing::BatchPlan plan = processing::ReadBatchPlan(path, bundle->path());
    EXPECT_EQ(plan.years, 3);
    ASSERT_EQ(processing::RunBatchLocally(plan, processing::PrepareBatchWork(plan), false, 2),
              processing::BatchDone);
    const processing::SeasonalAnalysis headless = stored();
    ASSERT_NE(headless.id, inWindow.id);
    ASSERT_EQ(headless.seasons.size(), inWindow.seasons.size());
    for (qsizetype i = 0; i < headless.seasons.size(); ++i) {
        EXPECT_EQ(headless.seasons[i].year, inWindow.seasons[i].year);
        EXPECT_EQ(headless.seasons[i].outcome.biomass, inWindow.seasons[i].outcome.biomass);
        EXPECT_EQ(headless.seasons[i].products.balance, inWindow.seasons[i].products.balance);
    }

    w->close();
    flush();
    w = open();
    auto *saved = w->findChild<QComboBox *>("zarnSeasonalSaved");
    ASSERT_EQ(saved->count(), 2);
    saved->setCurrentIndex(0); // newest first: the headless one
    click(w, "zarnSeasonalOpenButton");
    EXPECT_EQ(w->findChild<QTableWidget *>("zarnSeasonalSummary")->rowCount(),
              10); // five measures per treatment
}

TEST_F(SeasonalWindowTest, BadInputIsRefusedBeforeAnythingRuns) {
    auto *w = open();
    click(w, "zarnSeasonalRunButton"); // no stored weather
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(messages->shown()[0].text.contains("whole year"));
    EXPECT_FALSE(running(w));

    importWeather();
    messages->clear();
    setFactor(w, 1, "Sowing day", "100, 400");
    click(w, "zarnSeasonalRunButton");
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(messages->shown()[0].text.contains("\"400\""));
    EXPECT_FALSE(running(w));
}

TEST_F(SeasonalWindowTest, CancelStoresNothing) {
    importWeather();
    auto *w = open();
    w->findChild<QSpinBox *>("zarnSeasonalYears")->setValue(200);
    click(w, "zarnSeasonalRunButton");
    ASSERT_TRUE(running(w));
    // Cancel once the first seasons have come back.
    QEventLoop loop;
    auto *bar = w->findChild<QProgressBar *>("zarnSeasonalProgress");
    QObject::connect(bar, &QProgressBar::valueChanged, &loop, [&](int done) {
        if (done >= 2)
            loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_GE(bar->value(), 2);
    click(w, "zarnSeasonalCancelButton");
    EXPECT_FALSE(running(w));
    EXPECT_TRUE(processing::ListSeasonalAnalyses(bundle->file("Sorghum.mdb")).isEmpty());
    EXPECT_EQ(w->findChild<QTableWidget *>("zarnSeasonalSummary")->rowCount(), 0);
    EXPECT_FALSE(w->findChild<QPushButton *>("zarnSeasonalExportButton")->isEnabled());
}

// A stored analysis opened in the window goes to a workbook with the
// window's numbers, typed, and to a printed report with its summary, charts
// and what the balance includes.
TEST_F(SeasonalWindowTest, AnOpenedAnalysisGoesToExcelAndPdf) {
    processing::SeasonalAnalysis a;
    a.name = "Dry years";
    a.created = "2026-12-13T10:00:00";
    a.experiment = "UFGA7801";
    a.weather = "generated, 3 years";
    a.seed = 42;
    a.treatments = {{"Sowing day 100", 100, {}, {}, {}}, {"Sowing day 130", 130, {}, {}, {}}};
    for (int t = 0; t < 2; ++t)
        for (int y = 0; y < 3; ++y) {
            processing::SeasonRecord r;
            r.treatment = t;
            r.year = 1996 + y;
            r.outcome.simulated = !(t == 1 && y == 2);
            r.outcome.message = r.outcome.simulated ? QString() : "no maturity";
            r.outcome.biomass = 20.125 + t + y;
            r.outcome.maturity = QDate(1996 + y, 9, 10 + t);
            r.products.revenue = 1000.5 * (y + 1);
            r.products.costs = 400.25;
            r.products.balance = r.products.revenue - r.products.costs;
            a.seasons << r;
        }
    processing::SaveSeasonalAnalysis(bundle->file("Sorghum.mdb"), a);
    auto *w = open();
    click(w, "zarnSeasonalOpenButton");
    ASSERT_TRUE(w->findChild<QPushButton *>("zarnSeasonalExportExcelButton")->isEnabled());

    QTemporaryDir out;
    QString answer;
    const SaveFileChooser previous = setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return answer; });
    answer = out.filePath("dry");
    click(w, "zarnSeasonalExportExcelButton");
    answer = out.filePath("dry-report.pdf");
    click(w, "zarnSeasonalPdfReportButton");
    setSaveFileChooser(previous);
    EXPECT_TRUE(messages->shown().empty());

    const QJsonObject book = workbookAsRead(out.filePath("dry.xlsx"));
    ASSERT_FALSE(book.contains("error")) << book["error"].toString().toStdString();
    const QJsonObject seasons = book["Seasons"]["cells"].toObject();
    EXPECT_EQ(seasons["D1"][1].toString(), "biomass (t/ha)");
    EXPECT_EQ(seasons["K1"][1].toString(),
              "process balance (labour and energy of the calculation only) ($)");
    EXPECT_EQ(seasons["B2"][0].toString(), "int");
    EXPECT_EQ(seasons["B2"][1].toInt(), 1996);
    EXPECT_EQ(seasons["D3"][1].toDouble(), 21.125);
    EXPECT_EQ(seasons["E2"][0].toString(), "datetime");
    EXPECT_EQ(seasons["E2"][1].toString(), "1996-09-10T00:00:00");
    EXPECT_EQ(seasons["K4"][1].toDouble(), 3001.5 - 400.25);
    EXPECT_EQ(seasons["K4"][2].toString(), "0.00");
    EXPECT_FALSE(seasons.contains("D7")); // not simulated: no biomass
    EXPECT_EQ(seasons["P7"][1].toString(), "no maturity");
    // The summary as the window shows it.
    auto *table = w->findChild<QTableWidget *>("zarnSeasonalSummary");
    const QJsonObject summary = book["Summary"]["cells"].toObject();
    EXPECT_EQ(summary["D2"][1].toDouble(), table->item(0, 3)->text().toDouble());
    EXPECT_EQ(summary["A2"][1].toString(), "Sowing day 100");
    const QJsonObject inputs = book["Inputs"]["cells"].toObject();
    const QByteArray inputText = QJsonDocument(inputs).toJson();
    for (const char *part : {"UFGA7801", "generated, 3 years", "Seed", "Sowing day 130"})
        EXPECT_TRUE(inputText.contains(part)) << part;
    bool cdf = false;
    for (const QString &sheet : book.keys())
        cdf = cdf || (sheet.endsWith(" chart") &&
                      book[sheet]["charts"][0][0].toString() == "ScatterChart");
    EXPECT_TRUE(cdf) << book.keys().join(", ").toStdString();

    const QString pdf = pdfAsText(out.filePath("dry-report.pdf"));
    for (const QString &part :
         {QString("Seasonal analysis: Dry years"), QString("Summary"), QString("Seasons"),
          QString("Process costs: the process labour and energy"), QString("2601.25"),
          table->item(0, 3)->text(), QString("Page 1 of")})
        EXPECT_TRUE(pdf.contains(part)) << part.toStdString();
}

} // namespace zarn::test
