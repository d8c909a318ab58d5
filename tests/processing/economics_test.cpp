// Season economics: the financial arithmetic against values worked by hand,
// the itemised season of the sample calculation, and the per-unit figures of
// a season without area or yield.
#include "processing/economics.h"

#include "base/usererror.h"
#include "support/fixtures.h"

#include <QSqlQuery>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zarn;
using namespace zarn::processing;

namespace {

TEST(Economics, CapitalRecoveryFactorByHand) {
    const struct {
        double rate, years, crf;
    } cases[] = {
        {10, 10, 0.1627453949}, // 0.1 x 1.1^10 / (1.1^10 - 1)
        {12, 10, 0.1769841642},
        {10, 20, 0.1174596248},
        {0, 5, 0.2},  // no interest: straight repayment
        {5, 1, 1.05}, // one year: the capital and its interest
        {10, 0, 1.1}, // no lifetime recorded counts as one year, never a division by 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " % over " << c.years);
        EXPECT_NEAR(capitalRecoveryFactor(c.rate, c.years), c.crf, 1e-9);
    }
}

TEST(Economics, NetPresentValueIrrAndPaybackByHand) {
    const std::vector<double> flows = {-1000, 500, 500, 500};
    // -1000 + 500/1.1 + 500/1.21 + 500/1.331
    EXPECT_NEAR(netPresentValue(10, flows), 243.4259955, 1e-6);
    EXPECT_NEAR(netPresentValue(0, flows), 500, 1e-9);
    const InternalRate irr = internalRateOfReturn(flows);
    ASSERT_EQ(irr.ratesPercent.size(), 1u);
    EXPECT_NEAR(irr.ratesPercent[0], 23.3751929, 1e-5);
    EXPECT_NEAR(netPresentValue(irr.ratesPercent[0], flows), 0, 1e-6);

    const struct {
        std::vector<double> flows;
        double rate;
        std::optional<double> years;
    } paybacks[] = {
        {{-1000, 400, 400, 400}, 0, 2.5},
        {{-1000, 400, 400, 400}, 10, std::nullopt}, // 363.6 + 330.6 + 300.5 < 1000
        {{-1000, 600, 600}, 10, 1 + (1000 - 600 / 1.1) / (600 / 1.21)},
        {{0, 50, 50}, 0, 0.0}, // nothing invested
        {{-100, -50, 200}, 0, 1.75},
    };
    for (const auto &p : paybacks) {
        SCOPED_TRACE(testing::Message() << p.flows[1] << " at " << p.rate);
        const auto years = paybackYears(p.flows, p.rate);
        ASSERT_EQ(years.has_value(), p.years.has_value());
        if (years) {
            EXPECT_NEAR(*years, *p.years, 1e-9);
        }
    }
}

// A cash flow that never changes sign has no IRR; one that changes sign
// twice can have two (and then no single rate describes it) or none.
TEST(Economics, IrrWithNoneOrTwoSignChanges) {
    const struct {
        std::vector<double> flows;
        std::vector<double> rates;
        int signChanges;
        const char *text;
    } cases[] = {
        {{100, 100, 100}, {}, 0, "no IRR (the cash flow never changes sign)"},
        {{-100, -100}, {}, 0, "no IRR (the cash flow never changes sign)"},
        {{0, 0, 0}, {}, 0, "no IRR (the cash flow never changes sign)"},
        {{-100, 230, -132}, {10, 20}, 2, "several: 10.0 %, 20.0 %"},
        {{-100, 100, -100}, {}, 2, "no IRR (the NPV is never 0)"},
        {{-100, 110}, {10}, 1, "10.0 %"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const InternalRate irr = internalRateOfReturn(c.flows);
        EXPECT_EQ(irr.signChanges, c.signChanges);
        ASSERT_EQ(irr.ratesPercent.size(), c.rates.size());
        for (std::size_t k = 0; k < c.rates.size(); ++k)
            EXPECT_NEAR(irr.ratesPercent[k], c.rates[k], 1e-6);
        EXPECT_EQ(internalRateText(irr), c.text);
    }
}

TEST(Economics, JointCostsAllocatedByEnergyOrRevenue) {
    // 1000 L of ethanol at 21.172 MJ/L against 10 MWh (36 GJ); revenues 550 and 800.
    const Shares energy = allocationShares(Allocation::EnergyContent, 21.172, 36, 550, 800);
    EXPECT_NEAR(energy.ethanol, 21.172 / 57.172, 1e-12);
    EXPECT_NEAR(energy.ethanol + energy.electricity, 1, 1e-12);
    const Shares revenue = allocationShares(Allocation::RevenueShare, 21.172, 36, 550, 800);
    EXPECT_NEAR(revenue.ethanol, 550.0 / 1350, 1e-12);
    const Shares none = allocationShares(Allocation::RevenueShare, 1, 1, 0, 0);
    EXPECT_EQ(none.ethanol, 0);
    EXPECT_EQ(none.electricity, 0);
}

// A season made by hand: 1000 of labour, 6000 invested for 20 years at 10 %,
// 10,000 L of ethanol at 0.5, 100 t crushed on 10 ha, over three seasons.
Season handSeason() {
    Season s;
    s.landArea = 10;
    s.products.freshWeight = 100;
    s.products.ethanolLitres = 10000;
    SeasonItem labour{"Harvest: labour", ItemKind::Operating, 100, "person-days", 10, "$", 1000};
    SeasonItem capital{"Capital: mill", ItemKind::Capital, 6000, "$", 0, "", 0};
    capital.rate = capitalRecoveryFactor(10, 20);
    capital.amount = 6000 * capital.rate; // 704.76
    capital.investment = 6000;
    capital.lifetime = 20;
    SeasonItem ethanol{"Revenue: ethanol", ItemKind::EthanolRevenue, 10000, "L", 0.5, "$/L", 5000};
    SeasonItem electricity{
        "Revenue: electricity", ItemKind::ElectricityRevenue, 0, "kWh", 0.08, "$/kWh", 0};
    s.items = {labour, capital, ethanol, electricity};
    return s;
}

TEST(Economics, IndicatorsOfAHandWorkedSeason) {
    EconomicsOptions options;
    options.seasons = 3;
    options.discountPercent = 10;
    options.inflationPercent = 0;
    options.residualValue = false;
    const Indicators ind = SeasonIndicators(handSeason(), {}, options);
    const double cost = 1000 + 704.7577486;
    EXPECT_NEAR(ind.cost, cost, 1e-6);
    EXPECT_NEAR(ind.balance, 5000 - cost, 1e-6);
    ASSERT_TRUE(ind.costPerTonneCrushed && ind.costPerLitre && ind.marginPerHectare);
    EXPECT_NEAR(*ind.costPerTonneCrushed, cost / 100, 1e-6);
    EXPECT_NEAR(*ind.costPerLitre, cost / 10000, 1e-9); // ethanol carries every joint cost
    EXPECT_FALSE(ind.costPerMWh) << "no electricity, no cost per MWh";
    EXPECT_NEAR(*ind.marginPerHectare, (5000 - cost) / 10, 1e-6);
    EXPECT_EQ(ind.cashFlows, (std::vector<double>{-6000, 4000, 4000, 4000}));
    EXPECT_NEAR(ind.npv, 3947.4079639, 1e-6);
    ASSERT_EQ(ind.irr.ratesPercent.size(), 1u);
    EXPECT_NEAR(ind.irr.ratesPercent[0], 44.6311514, 1e-5);
    EXPECT_NEAR(ind.simplePayback.value_or(-1), 1.5, 1e-9);
    EXPECT_NEAR(ind.discountedPayback.value_or(-1), 1.715, 1e-9);

    // Inflation raises later seasons' cash; an unticked row leaves every figure.
    options.inflationPercent = 5;
    const Indicators inflated = SeasonIndicators(handSeason(), {false, true, true, true}, options);
    EXPECT_EQ(inflated.cashFlows.size(), 4u);
    EXPECT_NEAR(inflated.cashFlows[1], 5000, 1e-9);
    EXPECT_NEAR(inflated.cashFlows[3], 5000 * 1.05 * 1.05, 1e-9);
    EXPECT_NEAR(inflated.cost, 704.7577486, 1e-6);

    // A unit whose life ends within the horizon is bought again, at that season's prices.
    Season shortLived = handSeason();
    shortLived.items[1].lifetime = 2;
    options.inflationPercent = 0;
    EXPECT_EQ(SeasonIndicators(shortLived, {}, options).cashFlows,
              (std::vector<double>{-6000, 4000, -2000, 4000}));

    // The mill, 3 of its 20 years used, is still worth 17/20 of its cost at the end;
    // the unit bought again in season 2 is worth half of it.
    options.residualValue = true;
    const Indicators residual = SeasonIndicators(handSeason(), {}, options);
    EXPECT_NEAR(residual.residualValue, 6000 * 17.0 / 20, 1e-9);
    EXPECT_EQ(residual.cashFlows, (std::vector<double>{-6000, 4000, 4000, 4000 + 5100}));
    EXPECT_EQ(SeasonIndicators(shortLived, {}, options).cashFlows,
              (std::vector<double>{-6000, 4000, -2000, 4000 + 3000}));

    // Real terms: cash at today's prices whatever the inflation.
    options.residualValue = false;
    options.inflationPercent = 5;
    options.discounting = Discounting::Real;
    EXPECT_EQ(SeasonIndicators(handSeason(), {}, options).cashFlows,
              (std::vector<double>{-6000, 4000, 4000, 4000}));
}

// The payback is the last time the cumulative cash turns non-negative for
// good: a reinvestment that turns it negative again moves it on, and a horizon
// that ends negative has none. The IRR has no upper bound.
TEST(Economics, PaybackIsTheLastCrossingAndIrrHasNoCap) {
    const struct {
        std::vector<double> flows;
        std::optional<double> years;
    } paybacks[] = {
        {{-100, 60, 60, -50, 40, 30},
         3 + 30.0 / 40},                         // crosses at 1.67, back under, for good at 3.75
        {{-100, 60, 60, -50, 20}, std::nullopt}, // ends the horizon at -10
        {{-100, 150}, 100.0 / 150},
    };
    for (const auto &p : paybacks) {
        SCOPED_TRACE(testing::Message() << p.flows.size() << " seasons");
        const auto years = paybackYears(p.flows, 0);
        ASSERT_EQ(years.has_value(), p.years.has_value());
        if (years) {
            EXPECT_NEAR(*years, *p.years, 1e-9);
        }
    }
    const struct {
        std::vector<double> flows;
        double rate;
    } irrs[] = {
        {{-1, 147.25}, 14625},        // 146.25 times the money in one season
        {{-1, 0, 1e8}, 999900},       // (1 + r)^2 = 1e8
        {{-100, 1}, -99},             // nearly everything lost
        {{-1000, 0, 0, 1e-6}, -99.9}, // (1 + r)^3 = 1e-9
    };
    for (const auto &c : irrs) {
        SCOPED_TRACE(c.rate);
        const InternalRate irr = internalRateOfReturn(c.flows);
        ASSERT_EQ(irr.ratesPercent.size(), 1u);
        EXPECT_NEAR(irr.ratesPercent[0], c.rate, 1e-6 * std::max(1.0, std::abs(c.rate)));
    }
}

// Typed amounts are refused unless the whole text is one finite number, with
// the field named; nothing half-read is taken.
TEST(Economics, BadAmountsAreRefusedNamingTheField) {
    EXPECT_EQ(ReadAmount(" 12.5 ", "The water price"), 12.5);
    EXPECT_EQ(ReadAmount("-3", "The margin", true), -3);
    for (const char *text :
         {"", "  ", "abc", "12abc", "1,5", "1,500", "-1", "nan", "inf", "-inf"}) {
        SCOPED_TRACE(text);
        try {
            ReadAmount(text, "The water price");
            ADD_FAILURE() << "accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.text().startsWith("The water price")) << e.text().toStdString();
        }
    }
    // A field with a physical bound refuses what lies beyond it.
    EXPECT_EQ(ReadAmount("150", "Yield", false, 150), 150);
    for (const char *text : {"150.01", "1e308"}) {
        SCOPED_TRACE(text);
        try {
            ReadAmount(text, "Yield", false, 150);
            ADD_FAILURE() << "accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.text().startsWith("Yield is out of range")) << e.text().toStdString();
        }
    }
    PriceScenario prices;
    prices.nitrogenPrice = std::nan("");
    EXPECT_THROW(CheckPriceScenario(prices), UserError);
    prices.nitrogenPrice = 1;
    prices.haulKm = -2;
    try {
        CheckPriceScenario(prices);
        ADD_FAILURE() << "accepted";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.text().contains("haul distance")) << e.text().toStdString();
    }
    SeasonQuantities q;
    q.irrigationMm = std::numeric_limits<double>::infinity();
    EXPECT_THROW(CheckSeasonQuantities(q), UserError);
}

class SampleSeason : public ::testing::Test {
protected:
    test::TempBundle bundle; // the sample calculation 1 on Home Farm North
    db::Database open() { return db::Database::open(bundle.file("Sorghum.mdb")); }
    SeasonData read() {
        SeasonSetting setting;
        setting.calculation = 1;
        setting.currency = "$";
        setting.variety = "Amberstalk";
        setting.crushingMethod = "Four-Roller Mill Tandem"; // 100 t/h
        setting.steamBagasseRatio = 2;
        setting.referenceYield = 11.5;
        setting.referenceArea = 73;
        return ReadSeasonData(open(), setting);
    }
    const SeasonItem *find(const Season &s, const QString &item) {
        for (const SeasonItem &i : s.items)
            if (i.item == item)
                return &i;
        return nullptr;
    }
    void SetUp() override {
        const db::Database d = open();
        QSqlQuery q(d.connection());
        ASSERT_TRUE(q.exec("UPDATE Variety SET MoisturePercent = 68 WHERE VarietyName = "
                           "'Amberstalk'"));
    }
};

// The worked example of the calculation window (11.5 t/ha on 73 ha): the same
// products and process balance, and every step of calculation 1 as one line
// charged by its driver. In the calculation's own season each step costs
// what was recorded for it, and the per-hectare steps are counted once.
TEST_F(SampleSeason, EveryStepIsOneLineChargedByItsDriver) {
    const SeasonData data = read();
    ASSERT_EQ(data.records.size(), 14u);
    EXPECT_EQ(data.crushRate, 100);
    const Season s = CostSeason(data, 11.5, 73);
    EXPECT_EQ(s.products.ethanolLitres, 213630);
    EXPECT_EQ(s.products.electricityMWh, 794);
    EXPECT_NEAR(s.products.freshWeight, 2621.875, 1e-9);
    EXPECT_NEAR(s.gross, 117496.5 + 63520, 1e-6);
    // The process totals of "Calculate Total Process Costs" for calculation 1.
    EXPECT_NEAR(s.processLabour, 21480, 1e-9);
    EXPECT_NEAR(s.processEnergy, 13610, 1e-9);
    EXPECT_NEAR(s.calculationBalance, s.gross - 35090, 1e-6);

    const double tonnes = 2621.875;
    const struct {
        const char *item;
        const char *unit;
        double quantity, amount;
    } expected[] = {
        {"Land Rent", "ha", 73, 73 * 180},
        {"Crop Management", "ha", 73, 73 * 108.49}, // not also its 7,920 of labour and diesel
        {"Land Preparation", "ha", 73, 73 * 23.29},
        {"Harvest", "t harvested", tonnes, 14 * 3 * 30 + 14 * 240},
        {"Loading", "t harvested", tonnes, 1540},
        {"Transport", "t.km hauled", tonnes * 25, 4340},
        {"Unloading", "t harvested", tonnes, 910},
        {"Mill / Diffusion", "t crushed", tonnes, 6120},
        {"Juice Extraction", "t crushed", tonnes, 1620},
        {"Fibre Handling", "t crushed", tonnes, 750},
        {"Storage", "t harvested", tonnes, 960},
        {"Fermentation", "L ethanol", 213630, 2180},
        {"Steam Production", "t steam", 865 + 5432, 1440},
        {"Electricity Production", "MWh", 794, 990},
        {"Irrigation water", "mm.ha irrigated", 0, 0},
        {"Nitrogen", "kg N", 0, 0},
        {"Revenue: ethanol", "L", 213630, 117496.5},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.item);
        const SeasonItem *item = find(s, e.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->unit, e.unit);
        EXPECT_NEAR(item->quantity, e.quantity, 1e-6);
        EXPECT_NEAR(item->amount, e.amount, 1e-6);
        EXPECT_NEAR(item->rate * item->quantity, item->amount, 1e-6);
        EXPECT_FALSE(item->derivation.isEmpty());
    }
    EXPECT_EQ(find(s, "Fermentation")->use, ProductUse::Ethanol);
    EXPECT_EQ(find(s, "Electricity Production")->use, ProductUse::Electricity);
    int capital = 0;
    for (const SeasonItem &i : s.items)
        capital += i.kind == ItemKind::Capital;
    EXPECT_EQ(capital, 8 + 2 + 1) << "eight machines, two boilers and one gasifier in use";
}

// The three ways of charging capital on the sample season: the machinery is
// always the sorghum's; the boiler (3,500,000 at 10 % over 20 years, 411,108.69
// a year) is charged nothing, by its 26.21875 h of the mill's 5,000, or whole.
TEST_F(SampleSeason, CapitalChargedIncrementalSharedOrStandAlone) {
    const SeasonData data = read();
    SeasonQuantities q{11.5, 73, 0, 0};
    const char *boiler = "Capital: HP Boiler 22 t/h 25 bar (Combustion unit)";
    const char *plough = "Capital: Disc Plough (Equipment)";
    const double boilerYear = 3500000 * 0.1174596248;
    const struct {
        CapitalCharge charge;
        double boilerAmount, boilerInvested;
    } cases[] = {
        {CapitalCharge::Incremental, 0, 0},
        {CapitalCharge::SharedByUse, boilerYear * 26.21875 / 5000, 0},
        {CapitalCharge::StandAlone, boilerYear, 3500000},
    };
    double previousCost = -1;
    for (const auto &c : cases) {
        SCOPED_TRACE(capitalChargeText(c.charge).toStdString());
        CostOptions o = referenceOptions(data);
        o.charge = c.charge;
        const Season s = CostSeason(data, q, o);
        EXPECT_NEAR(find(s, boiler)->amount, c.boilerAmount, 1e-3);
        EXPECT_NEAR(find(s, boiler)->investment, c.boilerInvested, 1e-3);
        EXPECT_NEAR(find(s, plough)->amount, 4200 * 0.1769841642, 1e-6);
        EXPECT_EQ(find(s, plough)->investment, 4200);
        EXPECT_GT(s.fullCost, previousCost) << "each charge carries more of the mill";
        previousCost = s.fullCost;
        EXPECT_NEAR(s.fullCostMargin, s.revenue - s.fullCost, 1e-6);
        const Indicators ind = SeasonIndicators(s, {}, EconomicsOptions{});
        EXPECT_NEAR(ind.balance, s.fullCostMargin, 1e-6);
    }
}

// Two treatments that differ only in irrigation, and yields of 20 and 28.73
// t/ha: the irrigated season pays exactly its water and pumping, the
// per-tonne lines follow the tonnage and the per-hectare ones stay.
TEST_F(SampleSeason, CostsFollowTheSeasonsOwnQuantities) {
    const SeasonData data = read();
    const CostOptions o = referenceOptions(data);
    const Season dry = CostSeason(data, SeasonQuantities{11.5, 73, 0, 120}, o);
    const Season wet = CostSeason(data, SeasonQuantities{11.5, 73, 300, 120}, o);
    // 300 mm on 73 ha is 21,900 mm.ha at 0.30 of water and 4 kWh x 0.08 of pumping.
    EXPECT_NEAR(dry.fullCostMargin - wet.fullCostMargin, 21900 * (0.30 + 4 * 0.08), 1e-6);
    EXPECT_NEAR(find(wet, "Nitrogen")->amount, 120 * 73 * 1.10, 1e-6);
    EXPECT_EQ(find(wet, "Nitrogen")->amount, find(dry, "Nitrogen")->amount);

    const Season low = CostSeason(data, SeasonQuantities{20, 73, 0, 0}, o);
    const Season high = CostSeason(data, SeasonQuantities{28.73, 73, 0, 0}, o);
    // 1,460 and 2,097 dry tonnes at 68 % moisture.
    EXPECT_NEAR(low.products.freshWeight, 1460 / 0.32, 1e-9);
    EXPECT_NEAR(high.products.freshWeight, 2097 / 0.32, 1e-9);
    const double ratio = 2097.0 / 1460;
    for (const char *perTonne :
         {"Harvest", "Loading", "Transport", "Mill / Diffusion", "Storage"}) {
        SCOPED_TRACE(perTonne);
        EXPECT_NEAR(find(high, perTonne)->amount, find(low, perTonne)->amount * ratio, 1e-6);
        EXPECT_GT(find(high, perTonne)->amount, find(low, perTonne)->amount);
    }
    for (const char *perHectare : {"Land Rent", "Crop Management", "Land Preparation"}) {
        SCOPED_TRACE(perHectare);
        EXPECT_EQ(find(high, perHectare)->amount, find(low, perHectare)->amount);
    }
    EXPECT_GT(high.fullCost, low.fullCost);
}

// Fermentation serves ethanol alone: it is in the cost per litre and never
// in the cost per MWh, whatever the allocation of the joint costs.
TEST_F(SampleSeason, AProductsOwnCostIsAllocatedToItAlone) {
    const Season s = CostSeason(read(), 11.5, 73);
    std::vector<bool> withoutFermentation(s.items.size(), true);
    for (std::size_t i = 0; i < s.items.size(); ++i)
        if (s.items[i].item == "Fermentation")
            withoutFermentation[i] = false;
    for (const Allocation a : {Allocation::EnergyContent, Allocation::RevenueShare}) {
        EconomicsOptions o;
        o.allocation = a;
        const Indicators all = SeasonIndicators(s, {}, o);
        const Indicators less = SeasonIndicators(s, withoutFermentation, o);
        EXPECT_NEAR(*all.costPerMWh, *less.costPerMWh, 1e-9);
        EXPECT_NEAR(*all.costPerLitre - *less.costPerLitre, 2180.0 / 213630, 1e-9);
    }
}

// With no land or no yield nothing is produced: every per-unit cost is "—",
// never a division by zero or a NaN, and the rows stay the same.
TEST_F(SampleSeason, ZeroAreaOrZeroYieldGivesDashesNotNaN) {
    const SeasonData data = read();
    const std::size_t rows = CostSeason(data, 11.5, 73).items.size();
    for (const auto &[yield, area] : {std::pair{0.0, 73.0}, {11.5, 0.0}, {0.0, 0.0}}) {
        SCOPED_TRACE(testing::Message() << yield << " t/ha on " << area << " ha");
        const Season s = CostSeason(data, yield, area);
        EXPECT_EQ(s.items.size(), rows);
        const Indicators ind = SeasonIndicators(s, {}, EconomicsOptions{});
        for (const auto &perUnit : {ind.costPerTonneCrushed, ind.costPerLitre, ind.costPerMWh})
            EXPECT_EQ(perUnitText(perUnit, 2), "\u2014");
        if (area == 0) {
            EXPECT_EQ(perUnitText(ind.marginPerHectare, 2), "\u2014");
        }
        EXPECT_TRUE(std::isfinite(ind.npv));
        for (const double f : ind.cashFlows)
            EXPECT_TRUE(std::isfinite(f));
    }
}

// A table the season needs that is missing is named, not read as empty.
TEST_F(SampleSeason, AMissingTableIsNamed) {
    for (const char *table : {"Equipment", "Calculation"}) {
        SCOPED_TRACE(table);
        test::TempBundle copy;
        {
            const db::Database d = db::Database::open(copy.file("Sorghum.mdb"));
            QSqlQuery q(d.connection());
            ASSERT_TRUE(q.exec(QString("DROP TABLE \"%1\"").arg(table)));
        }
        SeasonSetting setting;
        setting.calculation = 1;
        setting.variety = "Amberstalk";
        try {
            ReadSeasonData(db::Database::open(copy.file("Sorghum.mdb")), setting);
            ADD_FAILURE() << "no error";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.text().contains(table)) << e.text().toStdString();
        }
    }
}

TEST_F(SampleSeason, TornadoMovesTheNpvEachWayWidestFirst) {
    const Season s = CostSeason(read(), 11.5, 73);
    EconomicsOptions options;
    const double base = SeasonIndicators(s, {}, options).npv;
    const auto bars = Tornado(s, {}, options, 20);
    ASSERT_EQ(bars.size(), 6u);
    for (std::size_t k = 1; k < bars.size(); ++k)
        EXPECT_GE(bars[k - 1].swing(), bars[k].swing());
    for (const TornadoBar &bar : bars) {
        SCOPED_TRACE(bar.factor.toStdString());
        const bool isCost = bar.factor.endsWith("cost");
        // Costs lower the NPV as they rise; yield and prices raise it.
        EXPECT_EQ(bar.low > base, isCost);
        EXPECT_EQ(bar.high > base, !isCost);
        if (bar.factor == "Ethanol price") { // linear: symmetric about the base
            EXPECT_NEAR(bar.low + bar.high, 2 * base, 1e-6 * std::abs(base) + 1e-6);
        }
    }
}

} // namespace
