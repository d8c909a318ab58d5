#include "base/usererror.h"
#include "cropmodel/weather.h"
#include "cropmodel/weathergen.h"
#include "support/fixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace zarn::cropmodel;

namespace {

// Three years of a site with a seasonal cycle, a wet spring and a dry summer:
// the stored weather the generator learns from.
QList<DailyWeather> seasonalSite() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    QList<DailyWeather> days;
    bool wet = false;
    for (QDate d(2001, 1, 1); d < QDate(2004, 1, 1); d = d.addDays(1)) {
        const double phase = 2 * M_PI * (d.dayOfYear() - 200) / 365.0;
        const double pWet = 0.35 - 0.2 * std::cos(phase) + (wet ? 0.25 : 0);
        wet = u(rng) < pWet;
        DailyWeather w;
        w.date = d;
        w.rainfall =
            wet ? std::round(-std::log(u(rng)) * (6 + 4 * std::cos(phase)) * 10) / 10 + 0.1 : 0;
        w.maximum = 18 + 10 * std::cos(phase) - (wet ? 3 : 0) + 3 * (u(rng) - 0.5);
        w.minimum = w.maximum - 9 + 2 * (u(rng) - 0.5);
        w.radiation = std::max(1.0, 16 + 9 * std::cos(phase) - (wet ? 6 : 0) + 4 * (u(rng) - 0.5));
        days << w;
    }
    return days;
}

struct MonthStats {
    double maximum = 0, minimum = 0, radiation = 0, wetFraction = 0, rainPerWetDay = 0;
};

std::array<MonthStats, 12> monthStats(const QList<DailyWeather> &days) {
    std::array<MonthStats, 12> s{};
    std::array<double, 12> n{}, wet{}, rain{};
    for (const DailyWeather &d : days) {
        const int m = d.date.month() - 1;
        n[m] += 1;
        s[m].maximum += d.maximum;
        s[m].minimum += d.minimum;
        s[m].radiation += d.radiation;
        if (d.rainfall >= kWetDayRain) {
            wet[m] += 1;
            rain[m] += d.rainfall;
        }
    }
    for (int m = 0; m < 12; ++m) {
        s[m].maximum /= n[m];
        s[m].minimum /= n[m];
        s[m].radiation /= n[m];
        s[m].wetFraction = wet[m] / n[m];
        s[m].rainPerWetDay = wet[m] > 0 ? rain[m] / wet[m] : 0;
    }
    return s;
}

} // namespace

// The generator is only worth using if a hundred of its years have the
// climate of the stored ones, month by month.
TEST(WeatherGenerator, HundredYearsReproduceTheMonthlyClimateOfTheStoredDays) {
    const QList<DailyWeather> stored = seasonalSite();
    const WeatherParameters p = EstimateWeatherParameters(stored, "TEST");
    const QList<DailyWeather> generated = GenerateWeather(p, 2001, 100, 42);
    ASSERT_EQ(generated.size(), QDate(2001, 1, 1).daysTo(QDate(2101, 1, 1)));
    const auto want = monthStats(stored);
    const auto got = monthStats(generated);
    for (int m = 0; m < 12; ++m) {
        SCOPED_TRACE(m + 1);
        EXPECT_NEAR(got[m].maximum, want[m].maximum, 0.6);
        EXPECT_NEAR(got[m].minimum, want[m].minimum, 0.6);
        EXPECT_NEAR(got[m].radiation, want[m].radiation, 0.05 * want[m].radiation + 0.3);
        EXPECT_NEAR(got[m].wetFraction, want[m].wetFraction, 0.05);
        EXPECT_NEAR(got[m].rainPerWetDay, want[m].rainPerWetDay, 0.15 * want[m].rainPerWetDay);
    }
    for (const DailyWeather &d : generated) {
        ASSERT_LT(d.minimum, d.maximum) << d.date.toString(Qt::ISODate).toStdString();
        ASSERT_GT(d.radiation, 0);
        ASSERT_GE(d.rainfall, 0);
    }
}

TEST(WeatherGenerator, TheSameSeedGivesTheSameDaysAndAnotherSeedOthers) {
    const WeatherParameters p = EstimateWeatherParameters(seasonalSite(), "TEST");
    const auto lines = [&p](std::uint64_t seed) {
        QStringList out;
        for (const DailyWeather &d : GenerateWeather(p, 1996, 3, seed))
            out << WeatherFileLine("HCHF", d.date, d);
        return out;
    };
    EXPECT_EQ(lines(5), lines(5));
    EXPECT_NE(lines(5), lines(6));
}

TEST(WeatherGenerator, NoWholeStoredYearIsRefusedNamingTheSite) {
    QList<DailyWeather> days = seasonalSite();
    // Each of the three years now lacks one day.
    days.remove(100);
    days.remove(500);
    days.remove(900);
    try {
        EstimateWeatherParameters(days, "HF");
        FAIL() << "no error";
    } catch (const zarn::UserError &e) {
        EXPECT_TRUE(e.text().contains("HF")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("whole year")) << e.text().toStdString();
    }
}

TEST(WeatherGenerator, WeatherFileLinesHaveTheGeneratedFileLayout) {
    DailyWeather d;
    d.radiation = 10.4;
    d.maximum = 19.8;
    d.minimum = -2.5;
    d.rainfall = 3.6;
    EXPECT_EQ(WeatherFileLine("HCHF", QDate(1996, 4, 1), d), "HCHF 96 92010.40 019.8 -002.5 003.6");
    EXPECT_EQ(WeatherFileLine("HCHF", QDate(2003, 1, 5), d), "HCHF 3 5010.40 019.8 -002.5 003.6");
}

// The bundled station file of 1996 gives a whole stored year, read back day by
// day with its values.
TEST(WeatherGenerator, StoredDaysOfASiteAreReadInDateOrder) {
    zarn::test::TempBundle bundle;
    const QString db = bundle.file("Sorghum.mdb");
    ImportStationFile(bundle.file("HCHFWS96.W01"), db, "HC", "HF", 96, false);
    const QList<DailyWeather> days = ReadSiteWeather(db, "hc", "hf");
    ASSERT_EQ(days.size(), 366);
    EXPECT_EQ(days.first().date, QDate(1996, 1, 1));
    EXPECT_EQ(days.last().date, QDate(1996, 12, 31));
    EXPECT_EQ(CompleteYears(days), QList<int>{1996});
    EXPECT_NO_THROW(EstimateWeatherParameters(days, "HF"));
    EXPECT_TRUE(ReadSiteWeather(db, "HC", "XX").isEmpty());
}
