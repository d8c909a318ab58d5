// The season economics window: reached from the calculation window and the
// menu, every cost item shown with a tick, the two balances, the indicators,
// a season without area, and the export.
#include "calc_fixture.h"

#include "base/windows/savefile.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace zarn;
using namespace zarn::test;

namespace {

const QString kEcon = QStringLiteral("zarnSeasonEconomicsForm");
const QString kCalc = QStringLiteral("zarnCalculationForm");

class SeasonEconomics : public CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        // The calculation window's worked example: 11.5 t/ha on 73 ha.
        writeOut1("1150");
        exec("UPDATE Variety SET MoisturePercent = 68 WHERE VarietyName = 'Amberstalk'");
        shared().gSteamBagasseRatio = 2;
    }
    static QWidget *window() { return WindowRegistry::find(kEcon); }
    static QAbstractItemModel *items() {
        return window()->findChild<QTableView *>("zarnSeasonEconomicsItems")->model();
    }
    static QTableWidget *indicators() {
        return window()->findChild<QTableWidget *>("zarnSeasonEconomicsIndicators");
    }
    // The value shown beside an indicator whose caption starts with `caption`.
    static QString indicator(const QString &caption) {
        const QTableWidget *t = indicators();
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->text().startsWith(caption))
                return t->item(r, 1)->text();
        return "<no " + caption + ">";
    }
    static QStringList indicatorTexts() {
        QStringList texts;
        const QTableWidget *t = indicators();
        for (int r = 0; r < t->rowCount(); ++r)
            texts << t->item(r, 1)->text();
        return texts;
    }
    // The row of an item of the table, -1 when there is none.
    static int row(const QString &item) {
        const QAbstractItemModel *m = items();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 1).data().toString() == item)
                return r;
        return -1;
    }
    static Qt::CheckState tick(int r) {
        return static_cast<Qt::CheckState>(items()->index(r, 0).data(Qt::CheckStateRole).toInt());
    }
    static void typeInto(const char *field, const QString &value) {
        auto *f = window()->findChild<QLineEdit *>(field);
        f->setText(value);
        emit f->textEdited(value);
    }
};

TEST_F(SeasonEconomics, ReachedFromTheCalculationWindowAndTheMenu) {
    open(kCalc);
    const QString balance = text(kCalc, "zarnCalcBalanceLbl");
    press(kCalc, "zarnCalcSeasonEconomicsButton");
    ASSERT_TRUE(isOpen(kEcon));
    EXPECT_EQ(window()->windowTitle(), "Season Economics");
    // Every item of calculation 1, each ticked, in the table.
    EXPECT_GT(items()->rowCount(), 14 + 3 + 11);
    for (const char *item : {"Harvest: labour", "Land rent", "Capital: Disc Plough (Equipment)",
                             "Maintenance: HP Boiler 22 t/h 25 bar", "Revenue: ethanol"}) {
        const int r = row(item);
        ASSERT_GE(r, 0) << item;
        EXPECT_EQ(tick(r), Qt::Checked);
    }
    // The calculation window's balance, as that window has it, beside the full cost.
    EXPECT_EQ(text(kEcon, "zarnSeasonEconomicsCalcBalance"), "$ 145926.50");
    EXPECT_EQ(text(kCalc, "zarnCalcBalanceLbl"), balance) << "opening it changes nothing there";
    EXPECT_NE(indicator("Cost per litre"), "\u2014");
    EXPECT_EQ(indicator("Joint costs allocated by energy content").left(8), "ethanol ");
    WindowRegistry::closeAll();
    flush();

    open("ZARNMainProcessingMenuForm");
    WindowRegistry::find("ZARNMainProcessingMenuForm")
        ->findChild<QAction *>("mnuSeasonEconomics")
        ->trigger();
    flush();
    EXPECT_TRUE(isOpen(kEcon));
    EXPECT_EQ(text(kEcon, "zarnSeasonEconomicsArea"), "73") << "the default land's area";
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(SeasonEconomics, UntickingARowTakesItOutOfEveryFigure) {
    open(kEcon);
    const double cost = indicator("Full cost").toDouble();
    const double npv = indicator("NPV").toDouble();
    const int rent = row("Land rent");
    ASSERT_GE(rent, 0);
    ASSERT_TRUE(items()->setData(items()->index(rent, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(tick(rent), Qt::Unchecked);
    EXPECT_NEAR(indicator("Full cost").toDouble(), cost - 13140, 0.01);
    EXPECT_GT(indicator("NPV").toDouble(), npv);
    // A new yield reprices the season and keeps the tick.
    typeInto("zarnSeasonEconomicsYield", "23");
    EXPECT_EQ(tick(rent), Qt::Unchecked);
    EXPECT_GT(items()->index(row("Revenue: ethanol"), 2).data().toDouble(), 2 * 213630 - 1000);
}

// No land: per-unit costs are "—", never a NaN or an infinity on screen.
TEST_F(SeasonEconomics, ZeroAreaShowsDashes) {
    open(kEcon);
    typeInto("zarnSeasonEconomicsArea", "0");
    for (const char *perUnit :
         {"Cost per tonne", "Cost per litre", "Cost per MWh", "Margin per hectare"})
        EXPECT_EQ(indicator(perUnit), "\u2014") << perUnit;
    for (const QString &shown : indicatorTexts())
        EXPECT_FALSE(shown.contains("nan", Qt::CaseInsensitive) ||
                     shown.contains("inf", Qt::CaseInsensitive))
            << shown.toStdString();
    const QChart *chart = window()->findChild<QChartView *>("zarnSeasonEconomicsTornado")->chart();
    const auto *factors = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Vertical).value(0));
    ASSERT_NE(factors, nullptr);
    EXPECT_EQ(factors->count(), 6);
}

// A yield or area that is not wholly a number in range prices no season and
// is named in the status line; nothing is read up to a bad character.
TEST_F(SeasonEconomics, ATextThatIsNoNumberInRangeIsRefusedNamingItsField) {
    open(kEcon);
    const QString revenue = indicator("Revenue");
    const struct {
        const char *field;
        const char *label;
        QString text;
    } cases[] = {
        {"zarnSeasonEconomicsYield", "Yield (odt/ha)", "nan"},
        {"zarnSeasonEconomicsYield", "Yield (odt/ha)", "abc"},
        {"zarnSeasonEconomicsYield", "Yield (odt/ha)", "-5"},
        {"zarnSeasonEconomicsYield", "Yield (odt/ha)", "1,5"},
        {"zarnSeasonEconomicsArea", "Land area (ha)", "1e308"},
        {"zarnSeasonEconomicsArea", "Land area (ha)", "0x10"},
        {"zarnSeasonEconomicsArea", "Land area (ha)", ""},
        {"zarnSeasonEconomicsArea", "Land area (ha)", QString(32768, '7')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        const QString before = window()->findChild<QLineEdit *>(c.field)->text();
        typeInto(c.field, c.text);
        const QString status = text(kEcon, "zarnSeasonEconomicsStatus");
        EXPECT_TRUE(status.contains(c.label)) << status.toStdString();
        EXPECT_TRUE(items()->rowCount() == 0) << "a season was priced";
        typeInto(c.field, before);
        EXPECT_FALSE(text(kEcon, "zarnSeasonEconomicsStatus").contains(c.label));
        EXPECT_EQ(indicator("Revenue"), revenue);
    }
    EXPECT_TRUE(messages->shown().empty()) << "said in the status line, not in boxes";
}

TEST_F(SeasonEconomics, ExportWritesTheItemsAndIndicators) {
    open(kEcon);
    QTemporaryDir dir;
    const QString path = dir.filePath("season.csv");
    const SaveFileChooser previous = setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    press(kEcon, "zarnSeasonEconomicsExportButton");
    setSaveFileChooser(previous);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "Section,Item,Included,Quantity,Unit,Rate,Rate unit,Amount ($)");
    EXPECT_TRUE(lines.contains("Cost,Land rent,yes,73,ha,180,$/ha,13140"));
    EXPECT_TRUE(lines.contains("Revenue,Revenue: electricity,yes,794000,kWh,0.08,$/kWh,63520"));
    EXPECT_EQ(lines.size(), 1 + items()->rowCount() + 14);
    EXPECT_EQ(lines.filter(QRegularExpression("^Indicator,Simple payback,")).size(), 1);
    EXPECT_TRUE(messages->shown().empty());
}

} // namespace
