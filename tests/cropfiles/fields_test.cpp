// Cutting lines into fields and putting fields into lines by a layout table.
#include "cropfiles/fields.h"

#include <gtest/gtest.h>

using namespace cropfiles;

namespace {

constexpr Line<4> kSample = {{
    {"code", "", 2},
    {"name", " ", 0},
    {"value", "", 5, "000.0"},
    {"flag", " ", 1},
}};
constexpr Line<3> kFixed = {{
    {"a", "  ", 3},
    {"b", " ", 6, "000.00"},
    {"c", "", 2},
}};

} // namespace

TEST(CropFileFields, ColumnsFollowFromTheTableUntilAFieldOfFreeWidth) {
    static_assert(start(kFixed, 0) == 3 && end(kFixed, 0) == 5);
    static_assert(start(kFixed, 1) == 7 && end(kFixed, 1) == 12);
    static_assert(start(kFixed, 2) == 13 && end(kFixed, 2) == 14);
    static_assert(start(kSample, 1) == 4);
    // after the name no field has a column of its own
    static_assert(start(kSample, 2) == 0 && end(kSample, 3) == 0);
    SUCCEED();
}

TEST(CropFileFields, CutTakesTheColumnsAndStopsAtTheLineEnd) {
    const struct {
        const char *line;
        int first, width;
        const char *expected;
    } cases[] = {
        {"abcdefgh", 3, 4, "cdef"}, {"abcdefgh", 7, 4, "gh"}, {"abcdefgh", 9, 2, ""},
        {"abcdefgh", 0, 2, ""},     {"abcdefgh", 2, 0, ""},   {"", 1, 1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line + std::string(" @") + std::to_string(c.first));
        EXPECT_EQ(cut(c.line, c.first, c.width), c.expected);
    }
    EXPECT_EQ(cut("  xyz 012.50ab", kFixed, 1), "012.50");
}

TEST(CropFileFields, ComposePutsEachFieldAfterItsLeadingText) {
    EXPECT_EQ(compose(kFixed, {"xyz", "012.50", "ab"}), "  xyz 012.50ab");
    // a field of free width pushes the rest along
    EXPECT_EQ(compose(kSample, {"HC", "Tall 2", "410.0", "1"}), "HC Tall 2410.0 1");
    // what is cut from a composed line is what was put in
    const std::array<std::string_view, 3> texts = {"123", "456.78", "9Z"};
    const std::string line = compose(kFixed, texts);
    for (std::size_t i = 0; i < kFixed.size(); ++i)
        EXPECT_EQ(cut(line, kFixed, i), texts[i]);
}

TEST(CropFileFields, PatternDigitsAroundThePoint) {
    const struct {
        const char *format;
        int integer, decimals;
    } cases[] = {
        {"000.00", 3, 2}, {"##0.00", 3, 2}, {"0000.", 4, 0},  {".0000E+00", 0, 4},
        {"    00", 2, 0}, {"##", 2, 0},     {"####.0", 4, 1}, {"", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(integerDigits(c.format), c.integer);
        EXPECT_EQ(decimals(c.format), c.decimals);
    }
    static_assert(patternsFit(kFixed) && !patternsFit(Line<1>{{{"x", "", 4, "000.00"}}}));
}
