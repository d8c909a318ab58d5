// Mill supply plan: the daily harvest and mill queue against tables worked
// by hand, the refusals of bad plans, and the year's crush carried through
// the season cost model.
#include "processing/supplyplan.h"

#include "base/usererror.h"
#include "support/fixtures.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::processing;

namespace {

// 1 January 2001 is a Monday, so days 6 and 7 are the weekend.
constexpr int kYear = 2001;

FieldStalks stalks(int maturity, double tonnes, double sugar = 10) {
    FieldStalks f;
    f.supplied = true;
    f.maturityDay = maturity;
    f.freshTonnes = tonnes;
    f.sugarPercent = sugar;
    return f;
}

SupplyMill mill(int first, int last, double perDay, double harvest, int daysPerWeek) {
    SupplyMill m;
    m.firstDay = first;
    m.lastDay = last;
    m.crushRate = perDay / 10;
    m.hoursPerDay = 10;
    m.harvestCapacity = harvest;
    m.daysPerWeek = daysPerWeek;
    m.standingLossPercent = 5;
    m.cutLossPercent = 10;
    return m;
}

// Three fields, 10 % sugar: A 200 t mature on day 2, B 100 t on day 3,
// C 160 t on day 4. Harvest 150 t a day, mill 100 t a day, Monday to Friday,
// window days 1-9. Worked by hand (lots are field@cut day; s standing days,
// w waiting days; sugar left = t x 10 % x 0.95^s x 0.9^w):
//
// day    cut             crushed                                 queue at end
// 1 Mon  -               -  (idle)                                 0
// 2 Tue  A 150           A@2 100 (s0 w0)                          50
// 3 Wed  A 50, B 100     A@2 50 (w1), A@3 50 (s1)                 100
// 4 Thu  C 150           B@3 100 (w1)                             150
// 5 Fri  C 10            C@4 100 (w1)                             60
// 6 Sat, 7 Sun           (days off)                               60
// 8 Mon  -               C@4 50 (w4), C@5 10 (s1 w3)              0
// 9 Tue  -               -  (idle)                                0
//
// Sugar left: A 10 + 4.5 + 4.75 = 19.25 (lost 0.25 standing, 0.5 waiting);
// B 9 (lost 1 waiting); C 9 + 5 x 0.9^4 = 3.2805 + 1 x 0.95 x 0.9^3 =
// 0.69255, 12.97305 (lost 0.05 standing, 2.97695 waiting). Waiting
// tonne-days A 50, B 100, C 100 + 200 + 30 = 330: 480 over 460 t crushed.
TEST(SupplySchedule, QueueWaitsAndSugarLostMatchTheTableWorkedByHand) {
    const SupplySchedule s = ScheduleSupplyYear(mill(1, 9, 100, 150, 5), kYear,
                                                {stalks(2, 200), stalks(3, 100), stalks(4, 160)});

    const struct {
        bool working;
        double cut, crushed, queue;
    } days[] = {{true, 0, 0, 0},       {true, 150, 100, 50}, {true, 150, 100, 100},
                {true, 150, 100, 150}, {true, 10, 100, 60},  {false, 0, 0, 60},
                {false, 0, 0, 60},     {true, 0, 60, 0},     {true, 0, 0, 0}};
    ASSERT_EQ(s.days.size(), 9);
    for (int d = 0; d < 9; ++d) {
        SCOPED_TRACE(testing::Message() << "day " << d + 1);
        EXPECT_EQ(s.days[d].day, d + 1);
        EXPECT_EQ(s.days[d].date, QDate(kYear, 1, d + 1));
        EXPECT_EQ(s.days[d].working, days[d].working);
        EXPECT_DOUBLE_EQ(s.days[d].harvested, days[d].cut);
        EXPECT_DOUBLE_EQ(s.days[d].crushed, days[d].crushed);
        EXPECT_NEAR(s.days[d].queue, days[d].queue, 1e-9);
        EXPECT_DOUBLE_EQ(s.days[d].capacity, days[d].working ? 100 : 0);
    }
    EXPECT_NEAR(s.days[7].sugarCrushed, 3.2805 + 0.69255, 1e-9);

    EXPECT_EQ(s.workingDays, 7);
    EXPECT_EQ(s.daysCrushed, 5);
    EXPECT_EQ(s.idleDays, 2);
    EXPECT_DOUBLE_EQ(s.maxQueue, 150);
    EXPECT_DOUBLE_EQ(s.harvested, 460);
    EXPECT_DOUBLE_EQ(s.crushed, 460);
    EXPECT_DOUBLE_EQ(s.leftInField + s.leftInQueue, 0);
    EXPECT_NEAR(s.meanWaitingDays, 480.0 / 460, 1e-12);

    const struct {
        double sugar, standing, waiting, meanWait, meanStand;
        int firstCut, lastCut;
    } fields[] = {{19.25, 0.25, 0.5, 0.25, 0.25, 2, 3},
                  {9, 0, 1, 1, 0, 3, 3},
                  {12.97305, 0.05, 2.97695, 330.0 / 160, 10.0 / 160, 4, 5}};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(testing::Message() << "field " << f);
        EXPECT_NEAR(s.fields[f].sugarCrushed, fields[f].sugar, 1e-9);
        EXPECT_NEAR(s.fields[f].sugarLostStanding, fields[f].standing, 1e-9);
        EXPECT_NEAR(s.fields[f].sugarLostWaiting, fields[f].waiting, 1e-9);
        EXPECT_NEAR(s.fields[f].meanWaitingDays, fields[f].meanWait, 1e-12);
        EXPECT_NEAR(s.fields[f].meanStandingDays, fields[f].meanStand, 1e-12);
        EXPECT_EQ(s.fields[f].firstCut, fields[f].firstCut);
        EXPECT_EQ(s.fields[f].lastCut, fields[f].lastCut);
    }
    EXPECT_NEAR(s.sugarCrushed, 41.22305, 1e-9);
    EXPECT_NEAR(s.sugarLostStanding, 0.30, 1e-9);
    EXPECT_NEAR(s.sugarLostWaiting, 4.47695, 1e-9);
    // Every tonne of sugar is crushed or lost.
    EXPECT_NEAR(s.sugarCrushed + s.sugarLostStanding + s.sugarLostWaiting, 46, 1e-9);
}

// The same fields against a mill that crushes more a day than the harvest
// cuts, every day of the week: nothing waits, so the only loss is standing
// in the field. Days 2-6 cut A 100, A 100 (s1), B 100 (s1), C 100 (s1),
// C 60 (s2): lost 0.5 + 0.5 + 0.5 + 6 x (1 - 0.95^2) = 2.085 t.
TEST(SupplySchedule, ACapacityThatNeverQueuesLosesOnlyStandingTime) {
    const SupplySchedule s = ScheduleSupplyYear(mill(1, 9, 200, 100, 7), kYear,
                                                {stalks(2, 200), stalks(3, 100), stalks(4, 160)});
    EXPECT_DOUBLE_EQ(s.maxQueue, 0);
    EXPECT_DOUBLE_EQ(s.sugarLostWaiting, 0);
    EXPECT_DOUBLE_EQ(s.meanWaitingDays, 0);
    EXPECT_NEAR(s.sugarLostStanding, 2.085, 1e-9);
    EXPECT_EQ(s.workingDays, 9);
    EXPECT_EQ(s.daysCrushed, 5);
    EXPECT_EQ(s.idleDays, 4); // day 1 before any field matures, days 7-9 after the last
    EXPECT_DOUBLE_EQ(s.crushed, 460);
}

// What the window does not reach is not supplied: a window closing on day 3
// leaves B's 100 t cut and waiting and C (mature on day 4) standing; a field
// the model refused and a window opening after maturity (standing counted
// from maturity, not from the window).
TEST(SupplySchedule, TheWindowBoundsTheSupplyAndRefusedSeasonsSupplyNothing) {
    SupplySchedule s = ScheduleSupplyYear(mill(1, 3, 100, 150, 5), kYear,
                                          {stalks(2, 200), stalks(3, 100), stalks(4, 160)});
    EXPECT_DOUBLE_EQ(s.crushed, 200);
    EXPECT_DOUBLE_EQ(s.fields[1].leftInQueue, 100);
    EXPECT_DOUBLE_EQ(s.fields[2].leftInField, 160);
    EXPECT_DOUBLE_EQ(s.leftInQueue + s.leftInField, 260);

    FieldStalks refused = stalks(2, 500);
    refused.supplied = false;
    s = ScheduleSupplyYear(mill(1, 3, 100, 150, 7), kYear, {refused});
    EXPECT_DOUBLE_EQ(s.fields[0].fresh, 0);
    EXPECT_DOUBLE_EQ(s.crushed, 0);
    EXPECT_EQ(s.idleDays, 3);

    // Mature on day 2, window from day 12 (a Friday; 7 days a week): cut and
    // crushed on day 12 after 10 days standing.
    s = ScheduleSupplyYear(mill(12, 12, 100, 100, 7), kYear, {stalks(2, 100)});
    EXPECT_NEAR(s.sugarCrushed, 10 * std::pow(0.95, 10), 1e-12);
    EXPECT_DOUBLE_EQ(s.fields[0].meanStandingDays, 10);

    // A window across the new year: day 366 of 2001 is 1 January 2002.
    s = ScheduleSupplyYear(mill(365, 367, 100, 100, 7), kYear, {stalks(360, 50)});
    EXPECT_EQ(s.days[1].date, QDate(2002, 1, 1));
    EXPECT_DOUBLE_EQ(s.crushed, 50);
}

TEST(SupplySchedule, ABadMillIsRefusedNamingTheValue) {
    const struct {
        const char *what;
        void (*spoil)(SupplyMill &);
        const char *named;
    } cases[] = {
        {"window reversed", [](SupplyMill &m) { m.lastDay = m.firstDay - 1; },
         "precedes its first"},
        {"window beyond", [](SupplyMill &m) { m.lastDay = kLastPlanDay + 1; }, "last crushing day"},
        {"no crush", [](SupplyMill &m) { m.crushRate = 0; }, "crushing capacity"},
        {"no hours", [](SupplyMill &m) { m.hoursPerDay = 0; }, "hours"},
        {"25 hours", [](SupplyMill &m) { m.hoursPerDay = 25; }, "hours"},
        {"8 days a week", [](SupplyMill &m) { m.daysPerWeek = 8; }, "working days"},
        {"no harvest", [](SupplyMill &m) { m.harvestCapacity = 0; }, "harvest capacity"},
        {"harvest NaN", [](SupplyMill &m) { m.harvestCapacity = std::nan(""); },
         "harvest capacity"},
        {"negative cut loss", [](SupplyMill &m) { m.cutLossPercent = -1; }, "after cutting"},
        {"negative standing loss", [](SupplyMill &m) { m.standingLossPercent = -0.1; },
         "standing past maturity"},
        {"idle cost", [](SupplyMill &m) { m.idleDayCost = -5; }, "idle mill day"},
    };
    SupplyMill good = mill(10, 100, 100, 100, 6);
    EXPECT_NO_THROW(CheckSupplyMill(good));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SupplyMill m = good;
        c.spoil(m);
        try {
            CheckSupplyMill(m);
            ADD_FAILURE() << "accepted";
        } catch (const UserError &e) {
            EXPECT_EQ(e.title(), kSupplyPlanTitle);
            EXPECT_TRUE(e.text().contains(c.named)) << e.text().toStdString();
        }
    }
}

TEST(SupplyFields, BadFieldsAreRefusedNamingTheField) {
    SupplyField f{"North 1", "HF", "Loam", 20, 12, "Amberstalk", 300};
    const QStringList sites{"HF"}, soils{"Loam"}, varieties{"Amberstalk"};
    EXPECT_NO_THROW(CheckSupplyFields({f}, sites, {"loam"}, varieties));
    const struct {
        const char *what;
        void (*spoil)(SupplyField &);
        const char *named;
    } cases[] = {
        {"no area", [](SupplyField &x) { x.area = 0; }, "area"},
        {"negative distance", [](SupplyField &x) { x.distanceKm = -1; }, "distance"},
        {"unknown site", [](SupplyField &x) { x.site = "ZZ"; }, "site \"ZZ\""},
        {"unknown soil", [](SupplyField &x) { x.soil = "Clay"; }, "soil \"Clay\""},
        {"unknown variety", [](SupplyField &x) { x.variety = "Nope"; }, "variety \"Nope\""},
        {"sowing day", [](SupplyField &x) { x.sowingDay = 367; }, "sowing day"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SupplyField bad = f;
        bad.name = "South 7";
        c.spoil(bad);
        try {
            CheckSupplyFields({f, bad}, sites, soils, varieties);
            ADD_FAILURE() << "accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.text().startsWith("Field \"South 7\"")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.named)) << e.text().toStdString();
        }
    }
    EXPECT_THROW(CheckSupplyFields({f, f}, sites, soils, varieties), UserError);
    EXPECT_THROW(CheckSupplyFields({}, sites, soils, varieties), UserError);
}

TEST(SupplyFields, ABlockSowsEveryKDaysAndRefusesSowingPastTheYear) {
    const SupplyField first{"Block", "HF", "Loam", 10, 5, "Amberstalk", 300};
    const QList<SupplyField> block = SupplyFieldBlock(first, 4, 7);
    ASSERT_EQ(block.size(), 4);
    EXPECT_EQ(block[0].name, "Block 1");
    EXPECT_EQ(block[3].name, "Block 4");
    EXPECT_EQ(block[0].sowingDay, 300);
    EXPECT_EQ(block[3].sowingDay, 321);
    EXPECT_EQ(block[3].area, 10);
    EXPECT_THROW(SupplyFieldBlock(first, 0, 7), UserError);
    EXPECT_THROW(SupplyFieldBlock(first, 3, -1), UserError);
    EXPECT_THROW(SupplyFieldBlock(first, 11, 7), UserError); // day 370
}

TEST(SupplySummary, SpreadAndTheProbabilityOfMoreIdleDays) {
    QList<SupplyYear> years;
    const int idle[] = {0, 3, 5, 8, 12};
    for (int i = 0; i < 5; ++i) {
        SupplyYear y;
        y.year = 2000 + i;
        y.schedule.idleDays = idle[i];
        y.margin = 100.0 * i;
        if (i == 2)
            y.refused = {"A: no maturity"};
        years.append(y);
    }
    const SupplySummary s = SummariseSupply(years, 5);
    EXPECT_EQ(s.years, 5);
    EXPECT_DOUBLE_EQ(s.idleProbability, 0.4); // 8 and 12; 5 itself is not more than 5
    EXPECT_DOUBLE_EQ(s.spread[SupplyIdleDays].mean, 5.6);
    EXPECT_DOUBLE_EQ(s.spread[SupplyMargin].mean, 200);
    EXPECT_EQ(s.refusedSeasons, 1);
}

// The year's crush through the season cost model, on the sample calculation.
class SupplyEconomics : public ::testing::Test {
protected:
    test::TempBundle bundle;
    SeasonData data;
    VarietyValues variety;
    void SetUp() override {
        const db::Database d = db::Database::open(bundle.file("Sorghum.mdb"));
        QSqlQuery q(d.connection());
        ASSERT_TRUE(q.exec("UPDATE Variety SET MoisturePercent = 68 WHERE VarietyName = "
                           "'Amberstalk'"));
        SeasonSetting setting;
        setting.calculation = 1;
        setting.currency = "$";
        setting.variety = "Amberstalk";
        setting.crushingMethod = "Four-Roller Mill Tandem";
        setting.steamBagasseRatio = 2;
        setting.referenceYield = 11.5;
        setting.referenceArea = 73;
        data = ReadSeasonData(d, setting);
        variety = data.variety;
    }
    static FieldSeason season(int maturity, double yield) {
        FieldSeason s;
        s.simulated = true;
        s.maturityDay = maturity;
        s.dryYield = yield;
        s.irrigationMm = 40;
        s.nitrogenKgPerHa = 60;
        return s;
    }
};

// One field crushed whole on its day of maturity, with no losses: the year
// is that field's season of the cost model at its own haul distance, less
// the idle days at the mill's rate.
TEST_F(SupplyEconomics, AWholeCrushIsTheFieldsSeasonLessTheIdleDays) {
    SupplyMill m = mill(1, 30, 100000, 100000, 7);
    m.cutLossPercent = m.standingLossPercent = 0;
    m.idleDayCost = 250;
    const SupplyField f{"North", "HF", "Loam", 73, 40, "Amberstalk", 100};
    const SupplyYear y =
        RunSupplyYear(m, {f}, {variety}, {season(10, 11.5)}, data, referenceOptions(data), kYear);
    CostOptions o = referenceOptions(data);
    o.prices.haulKm = 40;
    const Season alone = CostSeason(data, {11.5, 73, 40, 60}, o);
    // The schedule keeps the fraction of a tonne the calculation drops.
    EXPECT_DOUBLE_EQ(y.schedule.crushed, 11.5 * 73 / 0.32);
    EXPECT_EQ(y.schedule.idleDays, 29);
    EXPECT_DOUBLE_EQ(y.ethanolLitres, alone.products.ethanolLitres);
    EXPECT_DOUBLE_EQ(y.electricityMWh, alone.products.electricityMWh);
    EXPECT_NEAR(y.fullCost, alone.fullCost, 1e-6);
    EXPECT_NEAR(y.revenue, alone.revenue, 1e-6);
    EXPECT_DOUBLE_EQ(y.idleCost, 29 * 250);
    EXPECT_NEAR(y.margin, alone.fullCostMargin - 29 * 250, 1e-6);
    EXPECT_TRUE(y.refused.isEmpty());
}

// Sugar lost waiting is ethanol not made; a season the model refused is no
// supply but its hectares still cost, and it is reported by field.
TEST_F(SupplyEconomics, LostSugarAndRefusedSeasonsCostMoney) {
    SupplyMill m = mill(1, 60, 300, 600, 7); // the harvest outruns the mill
    const SupplyField a{"North", "HF", "Loam", 73, 20, "Amberstalk", 100};
    const SupplyField b{"South", "HF", "Loam", 50, 20, "Amberstalk", 110};
    m.cutLossPercent = m.standingLossPercent = 0;
    const SupplyYear kept =
        RunSupplyYear(m, {a}, {variety}, {season(5, 11.5)}, data, referenceOptions(data), kYear);
    m.cutLossPercent = 10;
    const SupplyYear lost =
        RunSupplyYear(m, {a}, {variety}, {season(5, 11.5)}, data, referenceOptions(data), kYear);
    EXPECT_DOUBLE_EQ(lost.schedule.crushed, kept.schedule.crushed);
    EXPECT_GT(lost.schedule.sugarLostWaiting, 0);
    EXPECT_NEAR(lost.ethanolLitres / kept.ethanolLitres,
                lost.schedule.sugarCrushed / kept.schedule.sugarCrushed, 1e-3);
    EXPECT_LT(lost.margin, kept.margin);

    FieldSeason refused;
    refused.message = "the model ended with error 3";
    m.cutLossPercent = 0;
    const SupplyYear withB =
        RunSupplyYear(m, {a, b}, {variety, variety}, {season(5, 11.5), refused}, data,
                      referenceOptions(data), kYear);
    EXPECT_EQ(withB.refused, QStringList{"South: the model ended with error 3"});
    EXPECT_DOUBLE_EQ(withB.schedule.crushed, kept.schedule.crushed);
    EXPECT_GT(withB.fullCost, kept.fullCost);
    EXPECT_LT(withB.margin, kept.margin);
}

TEST_F(SupplyEconomics, TheIdleDayCostIsADaysWagesOfTheCrushingStep) {
    double perTonne = 0;
    for (const CostRate &r : data.rates)
        if (r.driver == Driver::TonneCrushed)
            perTonne += r.rate * r.labourPart;
    ASSERT_GT(perTonne, 0);
    EXPECT_DOUBLE_EQ(IdleDayCostOf(data, 2000), perTonne * 2000);
}

TEST(SupplySeason, AModelOutcomeGivesItsMaturityDayInTheSowingYear) {
    SeasonOutcome o;
    o.simulated = true;
    o.biomass = 20;
    o.maturity = QDate(2002, 1, 5);
    const FieldSeason s = FieldSeasonOf(o, 2001);
    EXPECT_TRUE(s.simulated);
    EXPECT_EQ(s.maturityDay, 370);
    o.simulated = false;
    o.message = "no maturity";
    EXPECT_FALSE(FieldSeasonOf(o, 2001).simulated);
    EXPECT_EQ(FieldSeasonOf(o, 2001).message, "no maturity");

    VarietyValues v;
    v.moisturePercent = 75;
    v.sugarPercent = 12;
    const FieldStalks f = StalksOf(s, 10, v); // 20 t/ha x 10 ha over 25 % dry matter
    EXPECT_DOUBLE_EQ(f.freshTonnes, 800);
    EXPECT_DOUBLE_EQ(f.sugarPercent, 12);
}

} // namespace
