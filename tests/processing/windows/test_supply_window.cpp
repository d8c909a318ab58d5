// The mill supply plan window as an analyst drives it: from the processing
// menu, a block of fields sown a week apart run over a few years, the years
// and their spread shown, the daily chart drawn, the plan stored, reopened,
// compared with another and exported; a field with no area refused by name.
#include "base/windows/savefile.h"
#include "calc_fixture.h"
#include "cropmodel/weather.h"
#include "processing/batchplan.h"
#include "processing/batchrun.h"
#include "processing/supplyplan.h"

#include <QAction>
#include <QChartView>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace zarn::test {

class SupplyWindowTest : public CalcTest {
protected:
    QWidget *open() {
        WindowRegistry::show("zarnMillSupplyPlan");
        return WindowRegistry::find("zarnMillSupplyPlan");
    }
    void importWeather() {
        const SharedState &s = shared();
        cropmodel::ImportStationFile(bundle->file("HCHFWS96.W01"), bundle->file("Sorghum.mdb"),
                                     s.gInst, s.gShortSite, 96, false);
    }
    static void waitForRun(QWidget *w) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!w->findChild<QPushButton *>("zarnSupplyCancelButton")->isEnabled())
                loop.quit();
        });
        poll.start(20);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    static void click(QWidget *w, const char *name) { w->findChild<QPushButton *>(name)->click(); }
    static void setUp(QWidget *w, int fields, int years) {
        w->findChild<QSpinBox *>("zarnSupplyFirstDay")->setValue(150);
        w->findChild<QSpinBox *>("zarnSupplyLastDay")->setValue(330);
        w->findChild<QLineEdit *>("zarnSupplyCrushRate")->setText("20");
        w->findChild<QLineEdit *>("zarnSupplyHarvest")->setText("400");
        w->findChild<QSpinBox *>("zarnSupplyWeatherYears")->setValue(years);
        w->findChild<QSpinBox *>("zarnSupplyBlockCount")->setValue(fields);
        w->findChild<QSpinBox *>("zarnSupplyBlockEvery")->setValue(7);
        w->findChild<QSpinBox *>("zarnSupplyBlockFrom")->setValue(100);
    }
};

TEST_F(SupplyWindowTest, TheMenuEntryOpensIt) {
    WindowRegistry::show("ZARNMainProcessingMenuForm");
    QWidget *menu = WindowRegistry::find("ZARNMainProcessingMenuForm");
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction *>("mnuMillSupplyPlan")->trigger();
    QWidget *w = WindowRegistry::find("zarnMillSupplyPlan");
    ASSERT_NE(w, nullptr);
    // It fits a 1366 x 768 screen.
    EXPECT_LE(w->sizeHint().width(), 1366);
    EXPECT_LE(w->minimumSizeHint().height(), 700);
}

TEST_F(SupplyWindowTest, APlanRunsIsStoredReopenedComparedAndExported) {
    importWeather();
    QWidget *w = open();
    ASSERT_NE(w, nullptr);
    setUp(w, 3, 3);
    click(w, "zarnSupplyAddBlockButton");
    auto *fields = w->findChild<QTableWidget *>("zarnSupplyFields");
    ASSERT_EQ(fields->rowCount(), 3);
    EXPECT_EQ(fields->item(2, 0)->text(), "Block 3");
    EXPECT_EQ(fields->item(2, 6)->text(), "114");
    click(w, "zarnSupplyRunButton");
    EXPECT_TRUE(messages->shown().empty());
    waitForRun(w);
    ASSERT_TRUE(messages->shown().empty()) << messages->shown()[0].text.toStdString();

    const QString db = bundle->file("Sorghum.mdb");
    const auto saved = processing::ListSupplyPlans(db);
    ASSERT_EQ(saved.size(), 1);
    const processing::SupplyPlan plan = processing::LoadSupplyPlan(db, saved[0].id);
    ASSERT_EQ(plan.years.size(), 3);
    EXPECT_EQ(plan.fields.size(), 3);
    EXPECT_EQ(plan.mill.crushRate, 20);
    auto *years = w->findChild<QTableWidget *>("zarnSupplyYears");
    ASSERT_EQ(years->rowCount(), 3);
    EXPECT_EQ(years->item(0, 0)->text(), QString::number(plan.years[0].year));
    EXPECT_EQ(years->item(0, 2)->text(), QString::number(plan.years[0].schedule.idleDays));
    auto *chart = w->findChild<QChartView *>("zarnSupplyChart");
    ASSERT_NE(chart->chart(), nullptr);
    EXPECT_EQ(chart->chart()->series().size(), 4);

    // A second plan with one field more, then both compared side by side.
    click(w, "zarnSupplyAddFieldButton");
    click(w, "zarnSupplyRunButton");
    waitForRun(w);
    auto *list = w->findChild<QListWidget *>("zarnSupplySaved");
    ASSERT_EQ(list->count(), 2);
    for (int i = 0; i < 2; ++i)
        list->item(i)->setCheckState(Qt::Checked);
    click(w, "zarnSupplyCompareButton");
    auto *compare = w->findChild<QTableWidget *>("zarnSupplyCompare");
    EXPECT_EQ(compare->columnCount(), 3);
    EXPECT_EQ(compare->item(processing::SupplyMeasureCount + 1, 1)->text(), "4");
    EXPECT_EQ(compare->item(processing::SupplyMeasureCount + 1, 2)->text(), "3");

    // Reopened: the stored plan's years.
    list->setCurrentRow(1);
    click(w, "zarnSupplyOpenButton");
    EXPECT_EQ(years->item(0, 2)->text(), QString::number(plan.years[0].schedule.idleDays));

    QTemporaryDir out;
    const QString path = out.filePath("supply.csv");
    const SaveFileChooser previous = setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    click(w, "zarnSupplyExportButton");
    setSaveFileChooser(previous);
    const QList<QByteArray> lines = bytesOf(path).split('\n');
    ASSERT_GT(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("year,working days,days crushed,idle days"));

    // The workbook and the report: the years as numbers, the mill's inputs,
    // the daily chart and what the margin includes.
    QString answer = out.filePath("supply.xlsx");
    const SaveFileChooser before = setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return answer; });
    click(w, "zarnSupplyExportExcelButton");
    answer = out.filePath("supply.pdf");
    click(w, "zarnSupplyPdfReportButton");
    setSaveFileChooser(before);
    EXPECT_TRUE(messages->shown().empty());
    const QJsonObject book = workbookAsRead(out.filePath("supply.xlsx"));
    ASSERT_FALSE(book.contains("error")) << book["error"].toString().toStdString();
    const QJsonObject yearCells = book["Years"]["cells"].toObject();
    EXPECT_EQ(yearCells["A1"][1].toString(), "year");
    EXPECT_EQ(yearCells["D2"][0].toString(), "int"); // idle days
    EXPECT_EQ(yearCells["D2"][1].toInt(), plan.years[0].schedule.idleDays);
    EXPECT_TRUE(
        QJsonDocument(book["Inputs"]["cells"].toObject()).toJson().contains("Harvest capacity"));
    const QString pdf = pdfAsText(out.filePath("supply.pdf"));
    for (const char *part : {"Mill supply plan", "Years", "Spread across years",
                             "idle mill days of the window at their cost", "Page 1 of"})
        EXPECT_TRUE(pdf.contains(part)) << part;
}

TEST_F(SupplyWindowTest, AFieldWithNoAreaIsRefusedByName) {
    importWeather();
    QWidget *w = open();
    setUp(w, 2, 2);
    click(w, "zarnSupplyAddBlockButton");
    auto *fields = w->findChild<QTableWidget *>("zarnSupplyFields");
    fields->item(1, 3)->setText("0");
    click(w, "zarnSupplyRunButton");
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_TRUE(messages->shown()[0].text.contains("Field \"Block 2\""))
        << messages->shown()[0].text.toStdString();
    EXPECT_TRUE(processing::ListSupplyPlans(bundle->file("Sorghum.mdb")).isEmpty());
}

} // namespace zarn::test

namespace zarn::test {

// The search from the window: every area and spacing a row, the best within
// the idle-day limit first and named.
TEST_F(SupplyWindowTest, TheSearchRanksAreasAndSpacings) {
    importWeather();
    QWidget *w = open();
    setUp(w, 3, 2);
    w->findChild<QLineEdit *>("zarnSupplySearchAreas")->setText("10, 30");
    w->findChild<QLineEdit *>("zarnSupplySearchSpacings")->setText("0, 14");
    w->findChild<QLineEdit *>("zarnSupplySearchLimit")->setText("100");
    click(w, "zarnSupplySearchButton");
    ASSERT_TRUE(messages->shown().empty()) << messages->shown()[0].text.toStdString();
    waitForRun(w);
    ASSERT_TRUE(messages->shown().empty()) << messages->shown()[0].text.toStdString();
    auto *table = w->findChild<QTableWidget *>("zarnSupplySearchResults");
    ASSERT_EQ(table->rowCount(), 4);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(table->item(r, 6)->text(), "yes"); // a limit of 100 % holds for every plan
    auto *status = w->findChild<QLabel *>("zarnSupplyStatus");
    EXPECT_TRUE(status->text().startsWith("Best within the limit: " + table->item(0, 0)->text() +
                                          " ha a field sown every " + table->item(0, 1)->text()))
        << status->text().toStdString();
    // Nothing stored: a search compares, it does not keep plans.
    EXPECT_TRUE(processing::ListSupplyPlans(bundle->file("Sorghum.mdb")).isEmpty());
}

} // namespace zarn::test

namespace zarn::test {

// "Save plan..." writes the plan set up in the window; run headless it
// stores the years the window stored, value for value.
TEST_F(SupplyWindowTest, ASavedPlanRunsHeadlessWithTheWindowsYears) {
    importWeather();
    QWidget *w = open();
    setUp(w, 3, 3);
    w->findChild<QLineEdit *>("zarnSupplyIdleCost")->setText("750");
    click(w, "zarnSupplyAddBlockButton");
    click(w, "zarnSupplyRunButton");
    waitForRun(w);
    const QString db = bundle->file("Sorghum.mdb");
    ASSERT_EQ(processing::ListSupplyPlans(db).size(), 1);
    const processing::SupplyPlan inWindow =
        processing::LoadSupplyPlan(db, processing::ListSupplyPlans(db)[0].id);

    QTemporaryDir out;
    const QString path = out.filePath("supply.json");
    const SaveFileChooser previous = setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    click(w, "zarnSupplySavePlanButton");
    setSaveFileChooser(previous);
    ASSERT_TRUE(messages->shown().empty()) << messages->shown()[0].text.toStdString();
    const processing::BatchPlan plan = processing::ReadBatchPlan(path, bundle->path());
    ASSERT_TRUE(plan.supply);
    EXPECT_EQ(plan.mill, inWindow.mill);
    EXPECT_EQ(plan.fields, inWindow.fields);
    ASSERT_EQ(processing::RunSupplyBatchLocally(plan, processing::PrepareBatchWork(plan), false, 2),
              processing::BatchDone);
    const auto saved = processing::ListSupplyPlans(db);
    ASSERT_EQ(saved.size(), 2);
    const processing::SupplyPlan headless = processing::LoadSupplyPlan(db, saved[0].id);
    ASSERT_EQ(headless.years.size(), inWindow.years.size());
    for (int y = 0; y < headless.years.size(); ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(headless.years[y].year, inWindow.years[y].year);
        EXPECT_EQ(headless.years[y].schedule.idleDays, inWindow.years[y].schedule.idleDays);
        EXPECT_EQ(headless.years[y].schedule.crushed, inWindow.years[y].schedule.crushed);
        EXPECT_EQ(headless.years[y].idleCost, inWindow.years[y].idleCost);
        EXPECT_EQ(headless.years[y].margin, inWindow.years[y].margin);
        EXPECT_EQ(headless.years[y].schedule.days.size(), inWindow.years[y].schedule.days.size());
    }
}

} // namespace zarn::test
