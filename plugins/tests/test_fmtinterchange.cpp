// fmtinterchange through the stand-in report engine: "Data Interchange
// Format (DIF)".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fmtinterchange/plain_number.h"
#include "host/engine.h"
#include "host/layout.h"
#include "host/scripted_host.h"
#include "support/format_fixture.h"
#include "support/plugin_library.h"

using namespace uxhost;
using uxtest::packed;

namespace {

// Carries only the plug-in name, as a static member, for FormatFixture's template argument.
struct DifPlugin {
    static constexpr const char *name = "fmtinterchange";
};

// Builds one field item; a field left at the default kind is a text field.
FieldSpec field(std::int16_t position, int column, std::uint16_t kind = UX_KIND_TEXT_A) {
    FieldSpec f;
    f.position = position;
    f.column = column;
    f.kind = kind;
    return f;
}

// Gives the expected DIF header: VECTORS holds the column count and TUPLES the tuple count, each
// padded with blanks to ten places, so "2" is written as "2" and nine blanks.
std::string header(const char *vectors, const char *tuples) {
    auto count = [](const char *n) { return std::string(n) + std::string(10 - strlen(n), ' '); };
    return "TABLE\r\n0,1\r\n\"REPORT\"\r\nVECTORS\r\n0," + count(vectors) +
           "\r\n\"\"\r\nTUPLES\r\n0," + count(tuples) + "\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n";
}

// kBot opens each tuple and kEod closes the data; both are special cells of type -1.
const std::string kBot = "-1,0\r\nBOT\r\n";
const std::string kEod = "-1,0\r\nEOD\r\n";
// An empty string cell, written wherever a cell has no value but must keep its column.
const std::string kEmpty = "1,0\r\n\"\"\r\n";
std::string str(const std::string &s) {
    return "1,0\r\n\"" + s + "\"\r\n";
}
// A numeric cell: type 0, the number in the first line and "V" in the second.
std::string num(const std::string &s) {
    return "0," + s + "\r\nV\r\n";
}

// Opening and closing areas not shown.
LayoutSpec details(std::vector<LineSpec> lines) {
    LayoutSpec spec = simpleLayout(std::move(lines));
    spec.areas[0].shown = false;
    spec.areas[2].shown = false;
    return spec;
}

// The first member holds the struct's size; with both flags 1 the report's own texts are used
// (currency stays "$1,234.50"), and with both 0 the locale from the profile is used, as
// NumberCellsCarryPlainNumbers shows.
const NumberDateOptions kAsInReport{sizeof(NumberDateOptions), 1, 1};
const NumberDateOptions kLocale{sizeof(NumberDateOptions), 0, 0};

class Dif : public uxtest::FormatFixture<DifPlugin> {};

TEST_F(Dif, TwoRecordsWithTheirCounts) {
    // The arguments are the layout, the records, 0, an engine hook (none here) and the number and
    // date options.
    FormatOutcome o = run(details({LineSpec{{}, {field(0, 0, UX_KIND_INT32_A), field(900, 1)}}}),
                          {{"12", "Smith"}, {"12", "Smith"}}, 0, {}, &kAsInReport);
    ASSERT_EQ(o.result, 0u);
    const std::string tuple = num("12") + str("Smith");
    // In a line layout, the header, an opening BOT, one BOT-led tuple per record, then a closing
    // BOT and EOD; two records give a TUPLES count of 4, the records plus two.
    EXPECT_EQ(o.output, header("2", "4") + kBot + tuple + kBot + tuple + kBot + kBot + kEod);
    const FormatTable *table = plugin_->getExportFormats();
    EXPECT_STREQ(table->entries[0]->name, "Data Interchange Format (DIF)");
}

TEST_F(Dif, ColumnsBlankLinesAndEmptyNumbers) {
    // A field at position 2000 first on its line: two empty cells before it.
    FormatOutcome o = run(details({LineSpec{{}, {field(2000, 0)}}}), {{"x"}}, 0, {}, &kAsInReport);
    // VECTORS stays 1, the number of fields, although three cells are written.
    EXPECT_EQ(o.output, header("1", "3") + kBot + kEmpty + kEmpty + str("x") + kBot + kBot + kEod);

    // An empty number keeps its column: the text after it stays in column 2.
    o = run(details({LineSpec{{}, {field(0, 0, UX_KIND_NUMBER), field(900, 1)}}}), {{"", "t"}}, 0,
            {}, &kAsInReport);
    // The empty number is written as an empty string cell, not as a numeric cell.
    EXPECT_EQ(o.output, header("2", "3") + kBot + kEmpty + str("t") + kBot + kBot + kEod);

    // Line breaks in a string cell become spaces; quotes stay as they are.
    o = run(details({LineSpec{{}, {field(0, 0)}}}), {{"say \"a\"\r\nb"}}, 0, {}, &kAsInReport);
    // The CR and the LF each become one blank, so "\r\n" gives two blanks.
    EXPECT_EQ(o.output, header("1", "3") + kBot + str("say \"a\"  b") + kBot + kBot + kEod);

    // Blank lines (only blanks, or only text items) in an area that drops
    // them leave neither cells nor a tuple.
    LayoutSpec spec =
        details({LineSpec{{}, {field(0, 0)}}, LineSpec{{{0, std::string("label"), 0}}, {}},
                 LineSpec{{}, {field(0, 1)}}});
    spec.areas[1].dropBlank = true;
    // The first line's value is only blanks and the second line holds only the text "label"; both
    // are dropped, so "kept" is the tuple's first and only cell.
    o = run(spec, {{"  ", "kept"}}, 0, {}, &kAsInReport);
    EXPECT_EQ(o.output, header("2", "3") + kBot + str("kept") + kBot + kBot + kEod);
}

TEST_F(Dif, BooleansFromTheRawValue) {
    const LayoutSpec spec = details({LineSpec{{}, {field(0, 0, UX_KIND_BOOLEAN)}}});
    const NumberDateOptions *options[] = {&kAsInReport, &kLocale};
    for (const NumberDateOptions *o : options) {
        FormatOutcome out = run(spec, {{"true"}, {"false"}, {""}}, 0, {}, o);
        ASSERT_EQ(out.result, 0u);
        // The result is the same under both options: TRUE is 1, FALSE is 0, and an empty value is
        // an empty string cell.
        EXPECT_EQ(out.output, header("1", "5") + kBot + "0,1\r\nTRUE\r\n" + kBot +
                                  "0,0\r\nFALSE\r\n" + kBot + kEmpty + kBot + kBot + kEod);
    }
}

// The engine formats every boolean (no format record) before the cell is
// written from the raw value; an error of that call ends the job with it.
struct BooleanFormatting {
    // Counts calls across one run; install resets it.
    static inline int calls = 0;
    // Starts at a non-null address, so a null after the run proves that the engine was called with
    // a null record.
    static inline const void *lastRecord = &calls;
    // When it is nonzero, format returns this code without forwarding the call.
    static inline std::uint32_t failWith = 0;
    // The engine's own formatter, saved so that formatting still works when nothing fails.
    static inline UXFormatRawValueFn forward = nullptr;
    static std::uint32_t format(void *engine, FieldItem *item, const void *record,
                                std::uint32_t zero, const void *raw, ValueText **value) {
        ++calls;
        lastRecord = record;
        if (failWith)
            return failWith;
        return forward(engine, item, record, zero, raw, value);
    }
    // Returns an engine hook that resets the shared statics, then swaps the context's
    // format_raw_value for format. The statics are shared, so each run needs a fresh install.
    static std::function<void(Engine &)> install(std::uint32_t fail) {
        return [fail](Engine &e) {
            calls = 0;
            lastRecord = &calls;
            failWith = fail;
            forward = e.context()->format_raw_value;
            e.context()->format_raw_value = &format;
        };
    }
};

TEST_F(Dif, BooleansAreFormattedByTheEngineWithoutARecord) {
    const LayoutSpec spec = details({LineSpec{{}, {field(0, 0, UX_KIND_BOOLEAN)}}});
    FormatOutcome out =
        run(spec, {{"true"}, {"false"}}, 0, BooleanFormatting::install(0), &kAsInReport);
    ASSERT_EQ(out.result, 0u);
    // One call for each boolean record.
    EXPECT_EQ(BooleanFormatting::calls, 2);
    EXPECT_EQ(BooleanFormatting::lastRecord, nullptr);
    EXPECT_EQ(out.output, header("1", "4") + kBot + "0,1\r\nTRUE\r\n" + kBot + "0,0\r\nFALSE\r\n" +
                              kBot + kBot + kEod);

    FormatOutcome failing =
        run(spec, {{"true"}, {"false"}}, 0, BooleanFormatting::install(66), &kAsInReport);
    EXPECT_EQ(failing.result, 66u);
    // After the first call fails, the second record is never formatted, and the job's result is
    // that error code.
    EXPECT_EQ(BooleanFormatting::calls, 1);
}

TEST_F(Dif, NumberCellsCarryPlainNumbers) {
    struct Case {
        const char *text;
        char thousands, decimal;
        // The expected plain text, with a '.' decimal and a leading '-'.
        const char *number; // null: a string cell
    } cases[] = {
        {"1,234.50", ',', '.', "1234.50"},
        {"(3)", ',', '.', "-3"},
        {"3-", ',', '.', "-3"},
        {"-3", ',', '.', "-3"},
        {"0,25", '.', ',', "0.25"},
        {"1 234,5", ' ', ',', "1234.5"},
        {"1.234,5", '.', ',', "1234.5"},
        {"$1,234.50", ',', '.', nullptr},
        {"12abc", ',', '.', nullptr},
        {"1.2.3", 0, '.', nullptr},
        {"-", ',', '.', nullptr},
        {".5", ',', '.', ".5"},
    };
    for (const Case &c : cases) {
        std::string number;
        const bool plain = fmtinterchange::plainNumber(c.text, c.thousands, c.decimal, number);
        EXPECT_EQ(plain, c.number != nullptr) << c.text;
        if (plain) {
            EXPECT_EQ(number, c.number) << c.text;
        }
    }
    // Long texts are read in stretches: what is counted carries across them.
    const std::string digits(600, '7');
    std::string number;
    // 1203 characters in parentheses: the minus sign and the single decimal point must still be
    // known after many stretches.
    EXPECT_TRUE(fmtinterchange::plainNumber("(" + digits + "." + digits + ")", ',', '.', number));
    EXPECT_EQ(number, "-" + digits + "." + digits);
    // Letters before a digit, many decimal points, many minus signs and only letters are all
    // rejected; the size labels which text failed.
    for (const std::string &text : {std::string(256, 'x') + "1", digits + std::string(256, '.'),
                                    "1" + std::string(512, '-'), std::string(1024, 'x')})
        EXPECT_FALSE(fmtinterchange::plainNumber(text, ',', '.', number)) << text.size();

    // Through the plug-in with a locale: numbers plain, the report's currency
    // (with "$") a string cell.
    uxtest::ProfileScope profile("[intl]\nsDecimal=,\nsThousand=.\niDigits=2\niNegCurr=0\n");
    const LayoutSpec spec =
        details({LineSpec{{},
                          {field(0, 0, UX_KIND_NUMBER), field(900, 1, UX_KIND_CURRENCY),
                           field(1800, 2, UX_KIND_DATE)}}});
    FormatOutcome o = run(spec, {{"-1234.5", "1234.5", "2024-03-05"}}, 0, {}, &kLocale);
    // Under the locale, the number and the currency both get two decimals and become plain numeric
    // cells; the date takes the locale's short form as a string cell.
    EXPECT_EQ(o.output, header("3", "3") + kBot + num("-1234.50") + num("1234.50") +
                            str("24-03-05") + kBot + kBot + kEod);
    o = run(spec, {{"-1234.5", "1234.5", "2024-03-05"}}, 0, {}, &kAsInReport);
    // As in the report, the currency keeps its "$" and separators and so is a string cell; the
    // date stays as raw.
    EXPECT_EQ(o.output, header("3", "3") + kBot + num("-1234.50") + str("$1,234.50") +
                            str("2024-03-05") + kBot + kBot + kEod);
}

// A grid gives one cell per grid column, taken by kind: a missing cell, a zero with growOrZero set
// and an empty number each become empty string cells, a boolean becomes FALSE, a date a string and
// an integer a number.
TEST_F(Dif, GridCellsByKind) {
    LayoutSpec spec = details({});
    spec.mode = UX_LAYOUT_MODE_GRID;
    auto cell = [](std::uint16_t kind, const char *value, bool zero = false) {
        GridCellSpec c;
        c.field.kind = kind;
        c.field.growOrZero = zero;
        c.raw = Value(value);
        return std::optional<GridCellSpec>(c);
    };
    spec.grid = {{cell(UX_KIND_TEXT_A, "a"), std::nullopt, cell(UX_KIND_BOOLEAN, "false"),
                  cell(UX_KIND_DATE, "2024-03-05"), cell(UX_KIND_NUMBER, "0", true),
                  cell(UX_KIND_INT32_A, "7"), cell(UX_KIND_NUMBER, "")}};
    FormatOutcome o = run(spec, {{"r"}}, 0, {}, &kAsInReport);
    ASSERT_EQ(o.result, 0u);
    // VECTORS is 7, one per grid cell, and TUPLES is 1. Unlike line layouts, the second BOT comes
    // before the cells rather than after them.
    EXPECT_EQ(o.output, header("7", "1") + kBot + kBot + str("a") + kEmpty + "0,0\r\nFALSE\r\n" +
                            str("2024-03-05") + kEmpty + num("7") + kEmpty + kBot + kEod);
}

TEST_F(Dif, CountsArePaddedWithBlanks) {
    // 121 records give a TUPLES count of 123; only the header is compared.
    std::vector<Record> many(121, Record{"v"});
    FormatOutcome o =
        run(details({LineSpec{{}, {field(0, 0)}}}), std::move(many), 0, {}, &kAsInReport);
    ASSERT_EQ(o.result, 0u);
    EXPECT_EQ(o.output.substr(0, header("1", "123").size()), header("1", "123"));
}

TEST_F(Dif, LanguageLibraryTextsAndOwnDialog) {
    // The plug-in is ended first, so that initialize reads the language from the profile set up
    // below.
    plugin_->terminate();
    {
        uxtest::ProfileScope german("[intl]\nsLanguage=xa\n");
        ASSERT_EQ(plugin_->initialize(0), 0u);
        EXPECT_STREQ(plugin_->getExportFormats()->entries[0]->name, "Datenaustauschformat (DIF)");
        ScriptedHost::DialogAnswer cancel;
        cancel.button = UXHOST_IDCANCEL;
        host_.queueDialogAnswer(cancel);
        LayoutSpec spec = details({});
        BuiltLayout layout(spec);
        // A non-null marker, so the null checked later proves that the call wrote the instance.
        UXFInstance *instance = reinterpret_cast<UXFInstance *>(1);
        const FileDialogHintTable *hints = nullptr;
        // Cancelling the plug-in's own dialog makes the call return 6 and leave no instance; the
        // dialog's caption stays in English even in the other language.
        EXPECT_EQ(
            plugin_->initExportFormat(nullptr, layout.layout(), 0, nullptr, &instance, &hints), 6u);
        EXPECT_EQ(instance, nullptr);
        ASSERT_EQ(host_.dialogs().size(), 1u);
        EXPECT_EQ(host_.dialogs()[0].caption, "Number and Date Format Dialog");
        plugin_->terminate();
    }
    ASSERT_EQ(plugin_->initialize(0), 0u); // for TearDown
}

// Tuples reach the engine in large blocks, the counts still land in the
// header; a short write is the result of the call that writes; the tuples
// finished before a failed record are written when it fails (the engine may
// give the job up then).
TEST_F(Dif, TuplesReachTheEngineInBlocks) {
    const LayoutSpec spec = details({LineSpec{{}, {field(0, 0)}}});
    const std::vector<Record> records(3000, Record{"abcdef"});
    std::string tuples;
    for (std::size_t i = 0; i < records.size(); ++i)
        tuples += str("abcdef") + kBot;

    FormatOutcome o = run(spec, records, 0, {}, &kAsInReport);
    ASSERT_EQ(o.result, 0u);
    // 3000 tuples give a TUPLES count of 3002, yet at most ten writes reach the engine.
    EXPECT_TRUE(o.output == header("1", "3002") + kBot + tuples + kBot + kEod);
    EXPECT_LE(o.writes, 10u);

    FormatOutcome shortWrite = run(
        spec, records, 0, [](Engine &e) { e.output().acceptAtMost = 100; }, &kAsInReport);
    EXPECT_EQ(shortWrite.result, 3u);
    EXPECT_EQ(shortWrite.openAreas, 0u);

    const std::size_t failAt = 4; // the fourth record's value
    FormatOutcome failing = run(spec, records, 0, uxtest::failValuesFrom(failAt), &kAsInReport);
    EXPECT_EQ(failing.result, 77u);
    const std::string three = str("abcdef") + kBot + str("abcdef") + kBot + str("abcdef") + kBot;
    // The output ends with the opening BOT and the three finished tuples: nothing of the fourth
    // record and no EOD.
    EXPECT_EQ(failing.output.substr(failing.output.size() - three.size() - kBot.size()),
              kBot + three);
}

} // namespace
