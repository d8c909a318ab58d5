// Mill supply plans on the season engine: every field's season of every
// year run by the stand-in model in parallel, the same on one thread as on
// two and as the engine's own seasons; a plan stored and read back whole.
#include "base/usererror.h"
#include "cropfiles/layouts.h"
#include "cropmodel/catalogues.h"
#include "cropmodel/filelayout.h"
#include "cropmodel/weather.h"
#include "processing/supplyrun.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::processing;

namespace {

struct SupplyBundle {
    test::TempBundle bundle;
    QString db = bundle.file("Sorghum.mdb");
    SharedState state;
    SeasonWork base;
    SupplyBundle() {
        cropmodel::ImportStationFile(bundle.file("HCHFWS96.W01"), db, "HC", "HF", 96, false);
        state.gLandName = "Home Farm North";
        state.gCalculationsStored = 1;
        state.gCurrencyType = "$";
        base.setup = ReadSeasonSetup(bundle.ceresPath(), bundle.path());
        base.modelProgram = bundle.ceresPath() + "sorghum.exe";
        base.weather =
            MakeSeasonWeather(cropmodel::ReadSiteWeather(db, "HC", "HF"), "HF", false, 4, 3);
    }
};

// The weather of the bundle's base: 4 years generated from site HF with seed 3.
const SupplyWeather kWeather{"HC", "HF", false, 4, 3};

QList<SupplyField> plannedFields() {
    QList<SupplyField> fields =
        SupplyFieldBlock({"Early", "HF", "1", 30, 12, "Amberstalk", 100}, 3, 10);
    fields << SupplyField{"Late", "HF", "1", 25, 30, "Meadow Gold", 140};
    return fields;
}

SupplyMill plannedMill() {
    SupplyMill m;
    m.firstDay = 150;
    m.lastDay = 330;
    m.crushRate = 20;
    m.hoursPerDay = 16;
    m.daysPerWeek = 6;
    m.harvestCapacity = 250;
    m.idleDayCost = 800;
    return m;
}

TEST(SupplyRun, EveryFieldYearRunsOnTheEngineAndIsStoredWhole) {
    SupplyBundle b;
    const QList<SupplyField> fields = plannedFields();
    const SeasonWork work =
        SupplyWork(b.base, fields, kWeather, b.db, b.state, CalculationFigures{});
    ASSERT_TRUE(work.inProcess());
    ASSERT_EQ(work.count(), 16);
    ASSERT_EQ(work.chains.size(), 4);
    EXPECT_EQ(work.chains[3].variety, "Meadow Gold");
    EXPECT_EQ(work.treatments[1].sowingDay, 110);

    int lastDone = -1;
    const SupplySeasons one = RunSupplySeasons(work, 1, nullptr, [&](int done, int total) {
        EXPECT_EQ(total, 16);
        lastDone = done;
    });
    EXPECT_EQ(lastDone, 16);
    const SupplySeasons two = RunSupplySeasons(work, 2);
    ASSERT_EQ(one.years, work.weather.years);
    int simulated = 0;
    for (int y = 0; y < one.years.size(); ++y)
        for (int f = 0; f < fields.size(); ++f) {
            SCOPED_TRACE(testing::Message() << "year " << y << " field " << f);
            const FieldSeason &a = one.seasons[y][f];
            const FieldSeason &c = two.seasons[y][f];
            EXPECT_EQ(a.simulated, c.simulated);
            EXPECT_EQ(a.maturityDay, c.maturityDay);
            EXPECT_EQ(a.dryYield, c.dryYield);
            // The engine's own season of this field and year.
            SeasonWorkspace ws;
            const SeasonRecord r = RunSeason(work, true, work.seasonOf(f, y), ws);
            EXPECT_EQ(a.simulated, r.outcome.simulated);
            EXPECT_EQ(a.dryYield, r.outcome.biomass);
            simulated += a.simulated ? 1 : 0;
            if (a.simulated) {
                EXPECT_GT(a.maturityDay, fields[f].sowingDay);
                EXPECT_EQ(QDate(one.years[y], 1, 1).addDays(a.maturityDay - 1),
                          *r.outcome.maturity);
            } else {
                EXPECT_FALSE(a.message.isEmpty());
            }
        }
    EXPECT_GE(simulated, 12);

    const QList<SupplyYear> years = ScheduleSupplyPlan(plannedMill(), fields, work.chains, one);
    ASSERT_EQ(years.size(), 4);
    double crushed = 0;
    for (const SupplyYear &y : years)
        crushed += y.schedule.crushed;
    EXPECT_GT(crushed, 0);

    SupplyPlan plan;
    plan.name = "Four fields";
    plan.created = "2026-12-13T20:00:00";
    plan.weather = work.weather.description;
    plan.seed = 3;
    plan.mill = plannedMill();
    plan.fields = fields;
    plan.years = years;
    const int id = SaveSupplyPlan(b.db, plan);
    EXPECT_EQ(SaveSupplyPlan(b.db, plan), id + 1);
    ASSERT_EQ(ListSupplyPlans(b.db).size(), 2);
    EXPECT_EQ(ListSupplyPlans(b.db)[0].id, id + 1);

    const SupplyPlan back = LoadSupplyPlan(b.db, id);
    EXPECT_EQ(back.name, plan.name);
    EXPECT_EQ(back.mill, plan.mill);
    EXPECT_EQ(back.fields, plan.fields);
    ASSERT_EQ(back.years.size(), plan.years.size());
    for (int y = 0; y < years.size(); ++y) {
        SCOPED_TRACE(y);
        const SupplyYear &a = plan.years[y], &c = back.years[y];
        EXPECT_EQ(a.year, c.year);
        EXPECT_EQ(a.schedule.idleDays, c.schedule.idleDays);
        EXPECT_EQ(a.schedule.daysCrushed, c.schedule.daysCrushed);
        EXPECT_EQ(a.schedule.crushed, c.schedule.crushed);
        EXPECT_EQ(a.schedule.sugarLostWaiting, c.schedule.sugarLostWaiting);
        EXPECT_EQ(a.margin, c.margin);
        EXPECT_EQ(a.refused, c.refused);
        ASSERT_EQ(a.schedule.days.size(), c.schedule.days.size());
        for (int d = 0; d < a.schedule.days.size(); ++d) {
            EXPECT_EQ(a.schedule.days[d].date, c.schedule.days[d].date);
            EXPECT_EQ(a.schedule.days[d].crushed, c.schedule.days[d].crushed);
            EXPECT_EQ(a.schedule.days[d].queue, c.schedule.days[d].queue);
        }
    }
    EXPECT_THROW(LoadSupplyPlan(b.db, 99), UserError);
    // The CSV: a row a year, then the spread.
    const QList<QStringList> rows = SupplyCsvRows(back, 10);
    EXPECT_EQ(rows[0].size(), SupplyCsvHeader().size());
    EXPECT_EQ(rows.size(), 4 + 2 + SupplyMeasureCount + 1);
}

QByteArray fileOf(const SeasonFiles &files, const QString &name) {
    for (const SeasonFile &f : files)
        if (f.name == name)
            return f.bytes;
    return {};
}

QString firstLine(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.left(bytes.indexOf('\n'))).trimmed();
}

// A field of another site and soil gets that site's weather (its code and
// latitude) and that soil's profile, initial conditions and number; a field
// of the weather's site and the experiment's soil runs on the experiment's
// files as they are; a site, soil or variety that cannot be had is refused
// with the field's name.
TEST(SupplyRun, EachFieldGrowsOnItsOwnSiteAndSoil) {
    SupplyBundle b;
    cropmodel::ImportStationFile(b.bundle.file("HCHFWS96.W01"), b.db, "HC", "RB", 96, false);
    QList<SupplyField> fields = plannedFields();
    fields[1].site = "RB";
    fields[1].soil = "2";
    fields[2].soil = "3";
    const SeasonWork work =
        SupplyWork(b.base, fields, kWeather, b.db, b.state, CalculationFigures{});
    ASSERT_EQ(work.places.size(), 4);
    ASSERT_EQ(work.sites.size(), 1);

    const SeasonSetup &setup = b.base.setup;
    SeasonWorkspace workspace;
    const SeasonFiles own = SeasonFilesOf(work, work.seasonOf(0, 0), workspace);
    const SeasonFiles moved = SeasonFilesOf(work, work.seasonOf(1, 0), workspace);
    const SeasonFiles soilOnly = SeasonFilesOf(work, work.seasonOf(2, 0), workspace);
    const SeasonFiles experiment =
        SeasonInputFiles(setup, work.treatments[0], b.base.weather, work.weather.years[0]);
    ASSERT_EQ(own.size(), experiment.size());
    for (const SeasonFile &f : experiment)
        EXPECT_EQ(fileOf(own, f.name), f.bytes) << f.name.toStdString();

    const QByteArray weather = fileOf(moved, setup.runFiles.weather());
    EXPECT_EQ(firstLine(weather), cropmodel::WeatherSiteLine("HCRB", -25.55, 31.75).trimmed());
    EXPECT_TRUE(weather.split('\n').value(1).startsWith("HCRB")) << weather.left(200).toStdString();
    EXPECT_EQ(fileOf(soilOnly, setup.runFiles.weather()), fileOf(own, setup.runFiles.weather()));
    namespace cm = cropfiles::cropman;
    for (const auto &[files, soil] : {std::pair{&own, 1}, {&moved, 2}, {&soilOnly, 3}}) {
        SCOPED_TRACE(soil);
        EXPECT_EQ(cropmodel::SoilNumberOfHeader(firstLine(fileOf(*files, setup.runFiles.soil()))),
                  soil);
        const QString header = firstLine(fileOf(*files, setup.runFiles.management()));
        EXPECT_EQ(cropmodel::fieldText(header, cm::kHeader, cm::HeaderSoil).trimmed().toInt(),
                  soil);
    }
    EXPECT_NE(fileOf(moved, setup.runFiles.initial()), fileOf(own, setup.runFiles.initial()));

    // The model sees the difference: the moved field's seasons are not those
    // of the same field at home.
    const SupplySeasons seasons = RunSupplySeasons(work, 2);
    const SupplySeasons home = RunSupplySeasons(
        SupplyWork(b.base, plannedFields(), kWeather, b.db, b.state, CalculationFigures{}), 2);
    bool differs = false;
    for (int y = 0; y < seasons.years.size(); ++y) {
        ASSERT_TRUE(seasons.seasons[y][1].simulated) << seasons.seasons[y][1].message.toStdString();
        differs = differs || seasons.seasons[y][1].maturityDay != home.seasons[y][1].maturityDay ||
                  seasons.seasons[y][1].dryYield != home.seasons[y][1].dryYield;
        EXPECT_EQ(seasons.seasons[y][0].dryYield, home.seasons[y][0].dryYield);
    }
    EXPECT_TRUE(differs);

    const struct {
        int field;
        QString site, soil, variety;
    } refused[] = {
        {2, "HF", "1", "Nowhere Red"},
        {1, "XX", "1", "Amberstalk"}, // no weather stored
        {1, "HF", "77", "Amberstalk"},
        {1, "HF", "Loam", "Amberstalk"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE((c.site + "/" + c.soil + "/" + c.variety).toStdString());
        fields = plannedFields();
        fields[c.field].site = c.site;
        fields[c.field].soil = c.soil;
        fields[c.field].variety = c.variety;
        try {
            SupplyWork(b.base, fields, kWeather, b.db, b.state, CalculationFigures{});
            ADD_FAILURE() << "accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(
                e.text().startsWith(QStringLiteral("Field \"%1\"").arg(fields[c.field].name)))
                << e.text().toStdString();
        }
    }
}

} // namespace

namespace {

// Every area and spacing is a plan of its own: the same figures as that
// plan run directly; those holding the idle-day limit come first, each group
// by mean margin.
TEST(SupplySearch, EveryAreaAndSpacingIsCostedAndTheBestWithinTheLimitLeads) {
    SupplyBundle b;
    b.base.weather =
        MakeSeasonWeather(cropmodel::ReadSiteWeather(b.db, "HC", "HF"), "HF", false, 2, 3);
    SupplySearch search;
    search.first = {"Block", "HF", "1", 10, 12, "Amberstalk", 100};
    search.count = 3;
    search.areas = {10, 40};
    search.spacings = {0, 14};
    search.idleLimit = 120;
    search.maxIdleProbability = 0.5;
    const QList<SupplyCandidate> found = SearchSupplyPlans(plannedMill(), search, b.base, kWeather,
                                                           b.db, b.state, CalculationFigures{}, 2);
    ASSERT_EQ(found.size(), 4);
    for (int i = 1; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        if (found[i - 1].withinLimit == found[i].withinLimit)
            EXPECT_GE(found[i - 1].summary.spread[SupplyMargin].mean,
                      found[i].summary.spread[SupplyMargin].mean);
        else
            EXPECT_TRUE(found[i - 1].withinLimit);
    }
    for (const SupplyCandidate &c : found)
        EXPECT_EQ(c.withinLimit, c.summary.idleProbability <= 0.5);

    // The candidate of 40 ha sown every 14 days, against that plan run alone.
    QList<SupplyField> fields = SupplyFieldBlock(search.first, 3, 14);
    for (SupplyField &f : fields)
        f.area = 40;
    const SeasonWork work =
        SupplyWork(b.base, fields, kWeather, b.db, b.state, CalculationFigures{});
    const SupplySummary alone = SummariseSupply(
        ScheduleSupplyPlan(plannedMill(), fields, work.chains, RunSupplySeasons(work, 1)), 120);
    const auto it = std::find_if(found.begin(), found.end(), [](const SupplyCandidate &c) {
        return c.area == 40 && c.spacing == 14;
    });
    ASSERT_NE(it, found.end());
    EXPECT_EQ(it->summary.spread[SupplyMargin].mean, alone.spread[SupplyMargin].mean);
    EXPECT_EQ(it->summary.spread[SupplyIdleDays].mean, alone.spread[SupplyIdleDays].mean);

    search.areas = {0};
    EXPECT_THROW(SearchSupplyPlans(plannedMill(), search, b.base, kWeather, b.db, b.state,
                                   CalculationFigures{}, 1),
                 UserError);
    search.areas = {10};
    search.spacings = {200}; // the third field would be sown on day 500
    EXPECT_THROW(SearchSupplyPlans(plannedMill(), search, b.base, kWeather, b.db, b.state,
                                   CalculationFigures{}, 1),
                 UserError);
}

} // namespace
