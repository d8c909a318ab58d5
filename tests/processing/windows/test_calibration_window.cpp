// The variety calibration window as a user drives it: two sowings of the last
// experiment with their observed dates, a small calibration run, shown,
// stored, reopened and saved as a new variety; the same result as the
// calibration without a window for the same seed; Cancel; bad input; the
// sensitivity screening's chart.
#include "calc_fixture.h"
#include "cropmodel/editors.h"
#include "processing/calibration.h"

#include <QAction>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

namespace zarn::test {

using namespace processing;

class CalibrationWindowTest : public CalcTest {
protected:
    QWidget *open() {
        WindowRegistry::show("zarnCalibrateVarietyForm");
        return WindowRegistry::find("zarnCalibrateVarietyForm");
    }
    static bool running(QWidget *w) {
        return w->findChild<QPushButton *>("zarnCalibrateCancelButton")->isEnabled();
    }
    static void click(QWidget *w, const char *name) { w->findChild<QPushButton *>(name)->click(); }
    static QTableWidget *table(QWidget *w, const char *name) {
        return w->findChild<QTableWidget *>(name);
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
    // The trials and options the window is set to in setUp().
    QList<CalibrationTrial> trials() const {
        const SeasonSetup setup = ReadSeasonSetup(bundle->ceresPath(), bundle->path());
        QList<CalibrationTrial> out{TrialOfExperiment(setup, "hchf9601 1"),
                                    TrialOfExperiment(setup, "hchf9601 2", 120)};
        for (int i = 0; i < 2; ++i) {
            out[i].flowering = m_dates[i].first;
            out[i].maturity = m_dates[i].second;
        }
        return out;
    }
    static CalibrationOptions options() {
        CalibrationOptions o;
        o.start = {410.0, 13.2, 120.0, 560.0, 6.5, 5.2};
        o.priors[P2O].estimate = o.priors[P2R].estimate = false;
        o.count = 60;
        o.seed = 7;
        return o;
    }
    std::pair<QDate, QDate> m_dates[2];
    // Two trials (as sown and day 120) observed from a variety of P1 360 and
    // P5 520; only P1 and P5 estimated, 60 sets, seed 7. (At Highfield the
    // cold ends the season, so only the agreement is checked here; recovery
    // is the calibration's own test.)
    void setUp(QWidget *w) {
        QTableWidget *t = table(w, "zarnCalibrateTrials");
        ASSERT_EQ(t->rowCount(), 1);
        click(w, "zarnCalibrateAddTrialButton");
        t->item(1, 1)->setText("120");
        const SeasonSetup setup = ReadSeasonSetup(bundle->ceresPath(), bundle->path());
        const Coefficients truth = {360.0, 13.2, 120.0, 520.0, 6.5, 5.2};
        for (int row = 0; row < 2; ++row) {
            const auto sim = SimulateTrial(
                TrialOfExperiment(setup, "x", row ? std::optional<int>(120) : std::nullopt), truth,
                false);
            ASSERT_TRUE(sim);
            m_dates[row] = {sim->planting.addDays(*sim->floweringDap),
                            sim->planting.addDays(*sim->maturityDap)};
            t->item(row, 2)->setText(m_dates[row].first.toString(Qt::ISODate));
            t->item(row, 3)->setText(m_dates[row].second.toString(Qt::ISODate));
        }
        QTableWidget *p = table(w, "zarnCalibratePriors");
        for (int c : {P2O, P2R})
            p->item(c, 0)->setCheckState(Qt::Unchecked);
        w->findChild<QSpinBox *>("zarnCalibrateCount")->setValue(60);
        w->findChild<QSpinBox *>("zarnCalibrateSeed")->setValue(7);
    }
};

TEST_F(CalibrationWindowTest, TheMenuEntryOpensIt) {
    WindowRegistry::show("ZARNMainProcessingMenuForm");
    QWidget *menu = WindowRegistry::find("ZARNMainProcessingMenuForm");
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction *>("mnuCalibrateVariety")->trigger();
    EXPECT_NE(WindowRegistry::find("zarnCalibrateVarietyForm"), nullptr);
}

TEST_F(CalibrationWindowTest, ACalibrationRunsIsShownStoredReopenedAndSavedAsAVariety) {
    auto *w = open();
    ASSERT_NE(w, nullptr);
    setUp(w);
    click(w, "zarnCalibrateRunButton");
    waitForRun(w);
    ASSERT_TRUE(messages->shown().empty()) << messages->shown().front().text.toStdString();
    const QString db = bundle->file("Sorghum.mdb");
    ASSERT_EQ(ListCalibrations(db).size(), 1);
    const CalibrationResult shown = LoadCalibration(db, ListCalibrations(db).first().id);
    EXPECT_GT(shown.final[P5], 0);

    // The same seed without the window gives the same result.
    const CalibrationResult direct = CalibrateVariety(trials(), options());
    EXPECT_EQ(direct.final, shown.final);
    EXPECT_EQ(direct.phenology.mean, shown.phenology.mean);
    EXPECT_EQ(direct.phenology.sd, shown.phenology.sd);

    // Before and after with the spread; statistics per variable; the chart.
    QTableWidget *coef = table(w, "zarnCalibrateCoefficients");
    EXPECT_EQ(coef->item(P1, 1)->text(), "410");
    EXPECT_FALSE(coef->item(P1, 3)->text().isEmpty()); // posterior SD
    EXPECT_TRUE(coef->item(P2O, 3)->text().isEmpty()); // not estimated
    QTableWidget *stats = table(w, "zarnCalibrateStatistics");
    EXPECT_EQ(stats->rowCount(), 4); // flowering and maturity of two trials
    QChart *chart = w->findChild<QChartView *>("zarnCalibrateChart")->chart();
    ASSERT_EQ(chart->series().size(), 3);

    // Stored, and reopened as it was.
    auto *stored = w->findChild<QComboBox *>("zarnCalibrateStored");
    ASSERT_EQ(stored->count(), 1);
    table(w, "zarnCalibrateStatistics")->setRowCount(0);
    click(w, "zarnCalibrateOpenButton");
    EXPECT_EQ(table(w, "zarnCalibrateStatistics")->rowCount(), 4);

    // Saved as a new variety, once.
    w->findChild<QLineEdit *>("zarnCalibrateNewName")->setText("Amberstalk Highfield");
    click(w, "zarnCalibrateSaveVarietyButton");
    EXPECT_TRUE(messages->sawTextContaining("\"Amberstalk Highfield\""));
    const auto rows = cropmodel::ReadVarietyRows(bundle->path());
    EXPECT_EQ(rows.back().name, "Amberstalk Highfield");
    EXPECT_NEAR(rows.back().degDaysJuvenile, shown.final[P1], 1e-9);
    messages->clear();
    click(w, "zarnCalibrateSaveVarietyButton");
    EXPECT_TRUE(messages->sawTextContaining("already in table Variety"));
    EXPECT_EQ(cropmodel::ReadVarietyRows(bundle->path()).size(), rows.size());
}

TEST_F(CalibrationWindowTest, CancelStopsTheRunAndKeepsNothing) {
    auto *w = open();
    setUp(w);
    w->findChild<QSpinBox *>("zarnCalibrateCount")->setValue(200000);
    click(w, "zarnCalibrateRunButton");
    ASSERT_TRUE(running(w));
    QTimer::singleShot(300, w, [w] { click(w, "zarnCalibrateCancelButton"); });
    waitForRun(w);
    EXPECT_FALSE(running(w));
    EXPECT_TRUE(w->findChild<QLabel *>("zarnCalibrateTimeLeft")->text().startsWith("Cancelled"));
    EXPECT_TRUE(ListCalibrations(bundle->file("Sorghum.mdb")).isEmpty());
}

TEST_F(CalibrationWindowTest, BadInputIsRefusedNamingTheTrialAndField) {
    auto *w = open();
    setUp(w);
    const struct {
        int row, column;
        const char *text;
        const char *message;
    } cases[] = {
        {0, 2, "2026-13-40", "Trial 1, Flowering: \"2026-13-40\" is no date"},
        {1, 1, "400", "Trial 2, Sowing day: \"400\" is no day of the year"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        QTableWidget *t = table(w, "zarnCalibrateTrials");
        const QString old = t->item(c.row, c.column)->text();
        t->item(c.row, c.column)->setText(c.text);
        messages->clear();
        click(w, "zarnCalibrateRunButton");
        EXPECT_FALSE(running(w));
        EXPECT_TRUE(messages->sawTextContaining(c.message));
        t->item(c.row, c.column)->setText(old);
    }
    w->findChild<QSpinBox *>("zarnCalibrateCount")->setValue(0);
    messages->clear();
    click(w, "zarnCalibrateRunButton");
    EXPECT_TRUE(messages->sawTextContaining("must be at least 1"));
}

TEST_F(CalibrationWindowTest, TheScreeningIsCharted) {
    auto *w = open();
    setUp(w);
    click(w, "zarnCalibrateScreenButton");
    waitForRun(w);
    ASSERT_TRUE(messages->shown().empty()) << messages->shown().front().text.toStdString();
    QChart *chart = w->findChild<QChartView *>("zarnCalibrateSensitivityChart")->chart();
    ASSERT_EQ(chart->series().size(), 1);
}

} // namespace zarn::test
