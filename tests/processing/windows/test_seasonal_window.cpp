// The seasonal-analysis window as a user drives it: from the main working
// window's menu, a small analysis of two treatments run, summarised, charted,
// stored, reopened and exported; Cancel and bad input.
#include "base/windows/savefile.h"
#include "calc_fixture.h"
#include "cropmodel/weather.h"
#include "processing/seasonal.h"
#include "support/chartaxes.h"

#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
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

} // namespace zarn::test
