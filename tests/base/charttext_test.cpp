#include "base/charttext.h"

#include <gtest/gtest.h>
#include <limits>

namespace zarn {
namespace {

TEST(ChartText, TickLabelsGroupThousandsAndCarryTheUnit) {
    struct Case {
        double value;
        int decimals;
        const char *unit;
        bool before;
        const char *shown;
    };
    const Case cases[] = {
        {556866, 0, "", false, "556,866"},
        {-1250.5, 1, "", false, "-1,250.5"},
        {1234567.891, 2, "", false, "1,234,567.89"},
        {12.5, 1, "t/ha", false, "12.5 t/ha"},
        {250, 0, "mm", false, "250 mm"},
        {12000, 0, "R", true, "R 12,000"},
        {-0.004, 2, "", false, "0.00"},
        {999.96, 1, "", false, "1,000.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(TickLabel(c.value, c.decimals, QString::fromUtf8(c.unit), c.before),
                  QString::fromUtf8(c.shown));
    }
}

// Ticks must cover the data (no value drawn outside the axis), stay within
// the count asked for and fall on round steps whose decimals show them.
TEST(ChartText, NiceTicksCoverTheRangeOnRoundSteps) {
    struct Case {
        double lo, hi;
        int max;
        double step;
        int decimals;
    };
    const Case cases[] = {
        {0, 556866, 6, 200000, 0}, {-1234, 5678, 6, 2000, 0}, {0.3, 0.9, 6, 0.2, 1},
        {0, 1, 6, 0.2, 1},         {14.2, 14.2, 6, 1, 0},     {0, 0, 5, 0.5, 1},
        {0, 97, 3, 50, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        const Ticks t = NiceTicks(c.lo, c.hi, c.max);
        EXPECT_LE(t.first, c.lo);
        EXPECT_GE(t.last, c.hi);
        EXPECT_LE(t.count, c.max);
        EXPECT_GE(t.count, 2);
        EXPECT_DOUBLE_EQ(t.step, c.step);
        EXPECT_EQ(t.decimals, c.decimals);
        EXPECT_NEAR(t.first + (t.count - 1) * t.step, t.last, 1e-9 * std::max(1.0, c.hi));
    }
    const Ticks nan = NiceTicks(std::numeric_limits<double>::quiet_NaN(), 3);
    EXPECT_EQ(nan.first, 0);
    EXPECT_EQ(nan.last, 1);
}

TEST(ChartText, TheUnitOfAHeadingIsInItsLastParentheses) {
    EXPECT_EQ(UnitOfHeading(QStringLiteral("Rain (mm)")), QStringLiteral("mm"));
    EXPECT_EQ(UnitOfHeading(QStringLiteral("Margin (dry) (R)")), QStringLiteral("R"));
    EXPECT_EQ(UnitOfHeading(QStringLiteral("Probability")), QString());
}

TEST(ChartText, LongCategoryLabelsBreakAtBlanksNotInWords) {
    EXPECT_EQ(WrappedLabel(QStringLiteral("100 / none / 12/m2"), 6),
              QStringLiteral("100 /\nnone /\n12/m2"));
    EXPECT_EQ(WrappedLabel(QStringLiteral("Ethanol price"), 20), QStringLiteral("Ethanol price"));
    EXPECT_EQ(WrappedLabel(QStringLiteral("Electricity price"), 5),
              QStringLiteral("Electricity\nprice"));
}

TEST(ChartText, DaysOfTheYearAreDatesOfTheExperimentsYear) {
    EXPECT_EQ(DayDateText(1996, 92), QStringLiteral("1 Apr")); // leap year
    EXPECT_EQ(DayDateText(1997, 92), QStringLiteral("2 Apr"));
    EXPECT_EQ(DayDateText(1996, 366), QStringLiteral("31 Dec"));
    EXPECT_EQ(DayDateText(1997, 366), QString());
    EXPECT_EQ(DayDateText(1997, 0), QString());

    struct Case {
        const char *typed;
        int year;
        std::optional<int> day;
    };
    const Case cases[] = {
        {"92", 1996, 92},     {"1 Apr", 1996, 92},      {"1 april", 1997, 91},    {"1/4", 1996, 92},
        {"01.04", 1996, 92},  {"1996-04-01", 1996, 92}, {"1997-04-01", 1996, {}}, {"366", 1997, {}},
        {"31 Feb", 1996, {}}, {"29/2", 1997, {}},       {"soon", 1996, {}},       {"", 1996, {}},
        {"29 Feb", 1996, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(DayOfYearFromText(QString::fromUtf8(c.typed), c.year), c.day);
    }
}

TEST(ChartText, ListsOfDaysAcceptDatesAndShowThem) {
    EXPECT_EQ(DaysFromDates(QStringLiteral("92, 1 May,1/6"), 1996), QStringLiteral("92, 122, 153"));
    // What is neither stays as typed, so the list's reader names it.
    EXPECT_EQ(DaysFromDates(QStringLiteral("100, soon"), 1996), QStringLiteral("100, soon"));
    EXPECT_EQ(DatesOfDays(QStringLiteral("92, 122"), 1996), QStringLiteral("1 Apr, 1 May 1996"));
    EXPECT_EQ(DatesOfDays(QStringLiteral("100, x"), 1997), QStringLiteral("10 Apr, ? 1997"));
    EXPECT_EQ(DatesOfDays(QStringLiteral("none, automatic"), 1997), QString());
    EXPECT_EQ(DayOfYearTip("92", "1996"), QStringLiteral("Day 92 of 1996 is 1 Apr 1996."));
    EXPECT_EQ(DayOfYearTip("100", "97"), QStringLiteral("Day 100 of 1997 is 10 Apr 1997."));
    EXPECT_EQ(DayOfYearTip("366", "1997"), QString());
    EXPECT_EQ(DayOfYearTip("9.5", "1997"), QString());
    EXPECT_EQ(DayOfYearTip("", "1997"), QString());
    EXPECT_EQ(FullYear(96), 1996);
    EXPECT_EQ(FullYear(4), 2004);
}

} // namespace
} // namespace zarn
