// Every window added beside the designed ones on a laptop and on a large
// screen: at 1366 x 768 (less a task bar and a title bar) every result lies
// inside the window and is not clipped by anything around it; at 1920 x 1080
// the charts and reports take the room. And the keys every such window
// answers.
#include "calc_fixture.h"

#include "base/settings.h"
#include "base/windows/chartaxes.h"
#include "base/windows/savefile.h"
#include "cropmodel/weather.h"
#include "processing/calculationvalues.h"
#include "support/chartaxes.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QXYSeries>

namespace zarn::test {
namespace {

// The free area of a 1366 x 768 screen under a 40-pixel task bar, less a
// 30-pixel title bar; and of a 1920 x 1080 one.
const QSize kLaptop(1366, 768 - 40 - 30);
const QSize kLarge(1920, 1080 - 40 - 30);

class WindowFit : public CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        writeOut1("1150");
        processing::calculationValues().updateMill(
            [&](processing::MillFigures &v) { v.steamBagasseRatio = 2; });
    }
    static void sizeTo(QWidget *w, QSize size) {
        w->resize(size);
        flush();
        if (w->layout())
            w->layout()->activate();
        flush();
    }
    // Brings the tab page holding `control` to the front.
    static void reveal(QWidget *control) {
        for (QWidget *p = control; p; p = p->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(
                    p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                if (tabs->indexOf(p) >= 0)
                    tabs->setCurrentWidget(p);
        flush();
    }
};

struct AddedWindow {
    const char *name;
    std::vector<const char *> results; // must show whole at laptop size
    std::vector<const char *> growing; // larger on the large screen
};

TEST_F(WindowFit, EveryResultShowsOnALaptopAndTheChartsGrowOnALargeScreen) {
    const AddedWindow windows[] = {
        {"zarnRunsForm",
         {"zarnRunsTable", "zarnRunsChart", "zarnRunsExportButton", "zarnRunsCloseButton"},
         {"zarnRunsChart", "zarnRunsTable"}},
        {"zarnSeasonChartForm",
         {"zarnSeasonChartView", "zarnSeasonChartStatistics", "zarnSeasonChartRuns",
          "zarnSeasonChartCloseButton"},
         {"zarnSeasonChartView"}},
        {"zarnSeasonalAnalysis",
         {"zarnSeasonalSummary", "zarnSeasonalBest", "zarnSeasonalProgress", "zarnSeasonalBoxChart",
          "zarnSeasonalCdfChart", "zarnSeasonalCloseButton", "zarnSeasonalValues1"},
         {"zarnSeasonalBoxChart", "zarnSeasonalCdfChart", "zarnSeasonalSummary"}},
        {"zarnSeasonEconomicsForm",
         {"zarnSeasonEconomicsIndicators", "zarnSeasonEconomicsTornado",
          "zarnSeasonEconomicsCalcBalance", "zarnSeasonEconomicsFullBalance",
          "zarnSeasonEconomicsItems", "zarnSeasonEconomicsPricesFrame",
          "zarnSeasonEconomicsOptionsFrame", "zarnSeasonEconomicsStatus",
          "zarnSeasonEconomicsCloseButton", "zarnSeasonEconomicsExportButton"},
         {"zarnSeasonEconomicsTornado", "zarnSeasonEconomicsItems"}},
        {"WeatherTableForm",
         {"WeatherTableView", "WeatherTableChart", "WeatherTableVariable",
          "WeatherTableCloseButton"},
         {"WeatherTableChart", "WeatherTableView"}},
        {"zarnMillSupplyPlan",
         {"zarnSupplyYears", "zarnSupplySpread", "zarnSupplyChart", "zarnSupplyCompare",
          "zarnSupplySearchResults", "zarnSupplyFields", "zarnSupplyRunButton",
          "zarnSupplyProgress", "zarnSupplyExportButton", "zarnSupplyCloseButton"},
         {"zarnSupplyChart", "zarnSupplyYears"}},
        {"zarnCalibrateVarietyForm",
         {"zarnCalibrateCoefficients", "zarnCalibrateStatistics", "zarnCalibrateChart",
          "zarnCalibrateSensitivityChart", "zarnCalibratePriors", "zarnCalibrateTrials",
          "zarnCalibrateRunButton", "zarnCalibrateProgress", "zarnCalibrateTimeLeft",
          "zarnCalibrateSaveVarietyButton", "zarnCalibrateCloseButton"},
         {"zarnCalibrateChart", "zarnCalibrateSensitivityChart"}},
        // The designed import window keeps its controls; its added findings
        // stand beside them.
        {"CeresWInForm",
         {"CeresWInReport", "CeresWInUnits", "CeresWInFillHours", "CeresWInOKBtn",
          "CeresWInLoadList"},
         {"CeresWInReport"}},
    };
    for (const AddedWindow &added : windows) {
        SCOPED_TRACE(added.name);
        QWidget *w = open(QString::fromLatin1(added.name));
        ASSERT_NE(w, nullptr);
        sizeTo(w, kLaptop);
        EXPECT_LE(w->width(), kLaptop.width()) << "the window cannot be made that narrow";
        EXPECT_LE(w->height(), kLaptop.height()) << "the window cannot be made that low";
        const QRect inside(QPoint(0, 0), w->size());
        for (const char *name : added.results) {
            SCOPED_TRACE(name);
            auto *control = w->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(control, nullptr);
            reveal(control);
            EXPECT_TRUE(control->isVisible());
            const QRect at(control->mapTo(w, QPoint(0, 0)), control->size());
            EXPECT_TRUE(inside.contains(at))
                << "at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
            // Nothing around it (a frame, a scrolled viewport) cuts it off.
            for (QWidget *p = control->parentWidget(); p && p != w; p = p->parentWidget())
                EXPECT_TRUE(
                    p->rect().contains(QRect(control->mapTo(p, QPoint(0, 0)), control->size())))
                    << "cut by " << p->objectName().toStdString();
            EXPECT_GE(control->height(), control->minimumSizeHint().height());
        }
        // Every indicator, IRR and payback included, shows without a scroll.
        if (auto *table = w->findChild<QTableWidget *>("zarnSeasonEconomicsIndicators")) {
            EXPECT_EQ(table->rowCount(), 14);
            EXPECT_EQ(table->verticalScrollBar()->maximum(), 0);
        }
        std::vector<QSize> before;
        for (const char *name : added.growing) {
            auto *control = w->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(control, nullptr) << name;
            reveal(control);
            before.push_back(control->size());
        }
        sizeTo(w, kLarge);
        for (size_t i = 0; i < before.size(); ++i) {
            auto *control = w->findChild<QWidget *>(QString::fromLatin1(added.growing[i]));
            reveal(control);
            SCOPED_TRACE(added.growing[i]);
            EXPECT_GE(control->width(), before[i].width());
            EXPECT_GE(control->height(), before[i].height());
            EXPECT_GT(control->width() * control->height(),
                      before[i].width() * before[i].height() * 5 / 4)
                << "it did not grow";
        }
        WindowRegistry::closeAll();
        flush();
    }
}

// A window opens where it was closed, with its size; on a screen too small
// for that it is fitted in; "Restore defaults" forgets it.
TEST_F(WindowFit, AWindowOpensWhereItWasClosed) {
    QWidget *w = open("WeatherTableForm");
    w->setGeometry(20, 30, 700, 500);
    const QRect closedAt = w->geometry();
    w->close();
    flush();
    EXPECT_EQ(remembered("windows/WeatherTableForm/geometry").toRect(), closedAt);
    w = open("WeatherTableForm");
    const QRect available = w->screen()->availableGeometry();
    EXPECT_EQ(w->geometry(), FittedGeometry(closedAt, QSize(), available));
    WindowRegistry::closeAll();
    flush();

    open("ZARNMainProcessingMenuForm");
    messages->answer(MsgResult::Yes);
    WindowRegistry::find("ZARNMainProcessingMenuForm")
        ->findChild<QAction *>("mnuRestoreDefaults")
        ->trigger();
    flush();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].title, "Restore defaults");
    EXPECT_FALSE(remembered("windows/WeatherTableForm/geometry").isValid());
}

TEST_F(WindowFit, ReturnRunsEscapeCancelsAndTheStandardShortcutsPressTheirButtons) {
    QWidget *w = open("zarnSeasonalAnalysis");
    QApplication::setActiveWindow(w);
    auto *values = w->findChild<QLineEdit *>("zarnSeasonalValues1");
    w->findChild<QComboBox *>("zarnSeasonalFactor1")->setCurrentText("Sowing day");
    values->setText("100, 400");
    values->setFocus();
    QTest::keyClick(values, Qt::Key_Return);
    flush();
    // Run was pressed: the day 400 is refused by name (no weather is stored,
    // but the treatments are read first).
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(messages->shown()[0].text.contains("whole year") ||
                messages->shown()[0].text.contains("\"400\""));

    // Escape presses Cancel while seasons run.
    const SharedState &s = shared();
    cropmodel::ImportStationFile(bundle->file("HCHFWS96.W01"), bundle->file("Sorghum.mdb"), s.gInst,
                                 s.gShortSite, 96, false);
    messages->clear();
    values->setText("100, 130");
    w->findChild<QSpinBox *>("zarnSeasonalYears")->setValue(200);
    QTest::keyClick(values, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(messages->shown().empty());
    auto *cancel = w->findChild<QPushButton *>("zarnSeasonalCancelButton");
    ASSERT_TRUE(cancel->isEnabled()) << "Enter started the run";
    QTest::keyClick(values, Qt::Key_Escape);
    EXPECT_FALSE(cancel->isEnabled()) << "Escape cancelled it";
    EXPECT_EQ(w->findChild<QLabel *>("zarnSeasonalStatus")->text(),
              "Cancelled: nothing was stored.");

    QStringList asked;
    const SaveFileChooser previous = setSaveFileChooser(
        [&](QWidget *, const QString &caption, const QString &, const QString &) {
            asked << caption;
            return QString();
        });
    QWidget *econ = open("zarnSeasonEconomicsForm");
    QApplication::setActiveWindow(econ);
    for (const auto &[key, caption] :
         {std::pair{Qt::Key_E, "Export CSV"}, std::pair{Qt::Key_S, "Save chart"},
          std::pair{Qt::Key_P, "PDF Report"}}) {
        QTest::keyClick(econ, key, Qt::ControlModifier);
        flush();
        EXPECT_TRUE(asked.contains(caption)) << caption << ": " << asked.join(", ").toStdString();
    }
    setSaveFileChooser(previous);
    QTest::keyClick(econ, Qt::Key_W, Qt::ControlModifier);
    flush();
    EXPECT_EQ(WindowRegistry::find("zarnSeasonEconomicsForm"), nullptr) << "Ctrl+W closes";
}

// A chart's ticks carry the unit and thousands separators, and a line marks
// zero where the values change sign (Tmin of 1996 goes below 0 °C in
// November; Tmax never does).
TEST_F(WindowFit, ChartTicksCarryTheUnitAndAZeroLineWhereValuesChangeSign) {
    QWidget *viewer = open("crswthfileviewform");
    for (auto *b : viewer->findChildren<QPushButton *>())
        if (b->text() == "Table and Charts...")
            b->click();
    flush();
    QWidget *w = WindowRegistry::find("WeatherTableForm");
    ASSERT_NE(w, nullptr);
    auto *variable = w->findChild<QComboBox *>("WeatherTableVariable");
    const auto chart = [&] { return w->findChild<QChartView *>("WeatherTableChart")->chart(); };
    const auto zeroLines = [&] {
        int n = 0;
        for (QAbstractSeries *s : chart()->series())
            n += isZeroLine(s) ? 1 : 0;
        return n;
    };
    variable->setCurrentText("Tmin (°C)");
    flush();
    EXPECT_EQ(zeroLines(), 1);
    // Across the whole period of the date axis.
    auto *x = qobject_cast<QDateTimeAxis *>(chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(x, nullptr);
    for (QAbstractSeries *s : chart()->series())
        if (isZeroLine(s)) {
            const QList<QPointF> points = qobject_cast<QXYSeries *>(s)->points();
            ASSERT_EQ(points.size(), 2);
            EXPECT_EQ(points[0], QPointF(double(x->min().toMSecsSinceEpoch()), 0));
            EXPECT_EQ(points[1], QPointF(double(x->max().toMSecsSinceEpoch()), 0));
        }
    auto *y = qobject_cast<QCategoryAxis *>(chart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(y, nullptr);
    EXPECT_TRUE(tickLabels(y).contains("0 °C")) << tickLabels(y).join(" | ").toStdString();
    EXPECT_TRUE(valuesOutsideAxes(chart()).isEmpty());
    variable->setCurrentText("Tmax (°C)");
    flush();
    EXPECT_EQ(zeroLines(), 0);
}

// The designed crop management window keeps its fields; their tooltips give
// the dates of its days of the year.
TEST_F(WindowFit, DaysOfTheYearOfTheCropManagementShowTheirDates) {
    QWidget *w = open("CERESInCropManageForm");
    w->findChild<QLineEdit *>("CERESInCMYearEdit")->setText("1996");
    auto *planting = w->findChild<QLineEdit *>("CERESInCMPlantingDayEdit");
    planting->setText("92");
    EXPECT_EQ(planting->toolTip(), "Day 92 of 1996 is 1 Apr 1996.");
    w->findChild<QLineEdit *>("CERESInCMYearEdit")->setText("1997");
    EXPECT_EQ(planting->toolTip(), "Day 92 of 1997 is 2 Apr 1997.");
}

} // namespace
} // namespace zarn::test
