// The stand-in report engine: layout descriptions, CSV tables, value
// formatting with the number and date records, the output stream, group
// endings, and a whole export through fmtplain and destfile.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/engine.h"
#include "host/layout.h"
#include "host/library.h"
#include "host/scripted_host.h"
#include "support/plugin_library.h"

using namespace uxhost;

namespace {

// A copy of a field of a packed engine record: GoogleTest compares by
// reference, and a reference to a packed field may be misaligned.
template <class T> T packed(T value) {
    return value;
}

TEST(LayoutDescription, BuildsTheEngineRecords) {
    const LayoutSpec spec = parseLayout(R"(# a grouped report
levels 1
group 0
font 0
area 1
line
text 0 "Report\t\"x\""
area 2 group=1
line
field 0 2000 0 kind=10
area 3 group=2 dropblank
line
text -200 null font=1
field 300 1200 1 kind=6 align=3 zero nodup
field 1600 800 2 kind=11 grow max=2 hidden class=3
area 4 group=1 hidden
area 6
)");
    BuiltLayout built(spec);
    ReportLayout *layout = built.layout();
    ASSERT_EQ(packed(layout->area_count), 5);
    EXPECT_EQ(packed(layout->group_levels), 1);
    EXPECT_EQ(packed(layout->mode), 0);
    LayoutArea *details = layout->areas[2];
    EXPECT_EQ(packed(details->kind), 3);
    EXPECT_EQ(packed(details->group->level), 2);
    EXPECT_EQ(packed(details->style->drop_blank_lines), 1u);
    EXPECT_EQ(packed(layout->areas[3]->style->shown), 0u);
    EXPECT_STREQ(layout->areas[0]->lines[0]->texts[0]->text, "Report\t\"x\"");
    LayoutLine *line = details->lines[0];
    ASSERT_EQ(packed(line->text_count), 1);
    EXPECT_EQ(packed(line->texts[0]->text), nullptr);
    EXPECT_EQ(packed(line->texts[0]->position), -200);
    EXPECT_EQ(packed(line->texts[0]->font->avg_char_width), 0);
    ASSERT_EQ(packed(line->field_count), 2);
    FieldItem *number = line->fields[0];
    EXPECT_EQ(packed(number->width), 1200);
    EXPECT_EQ(packed(number->descriptor->kind), 6);
    EXPECT_EQ(packed(number->style->alignment), 3);
    EXPECT_EQ(packed(number->style->suppress_zero_or_grow), 1u);
    EXPECT_EQ(packed(number->suppress_duplicates), 1u);
    FieldItem *note = line->fields[1];
    EXPECT_EQ(packed(note->style->max_lines), 2);
    EXPECT_EQ(packed(note->hidden), 1u);
    EXPECT_EQ(packed(note->descriptor->field_class), 3);
    EXPECT_EQ(built.columnOf(note), 2);
}

TEST(LayoutDescription, ErrorsNameTheLineAndStatement) {
    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"area 3\nline\nfield 0 100 0 colour=red\n",
         "line 3 (field): unknown option \"colour=red\""},
        {"text 0 \"x\"\n", "line 1 (text): a text item needs a line before it"},
        {"area 3\nline\ntext 0 \"open\n", "line 3: a quoted text is not closed"},
        {"area x\n", "line 1 (area): \"x\" is not an integer"},
        {"picture 1\n", "line 1 (picture): unknown statement"},
    };
    for (const Case &c : cases) {
        try {
            parseLayout(c.text);
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    LayoutSpec badFont = simpleLayout({LineSpec{{{0, "x", 3}}, {}}});
    EXPECT_THROW(BuiltLayout{badFont}, std::runtime_error);
    EXPECT_THROW(rawBytes(UX_KIND_INT8_A, "300"), std::runtime_error);
    EXPECT_THROW(rawBytes(UX_KIND_DATE, "31.1.2024"), std::runtime_error);
    EXPECT_EQ(rawBytes(UX_KIND_INT32_A, ""), ""); // no value
}

TEST(Csv, QuotedFieldsAndLineEnds) {
    std::vector<std::string> header;
    const auto rows = parseCsv("a,b,c\r\n1,\"x, \"\"y\"\"\",\n\"two\nlines\",,3", &header);
    EXPECT_EQ(header, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].source, "x, \"y\"");
    EXPECT_EQ(rows[0][2].source, "");
    EXPECT_EQ(rows[1][0].source, "two\nlines");
    EXPECT_EQ(rows[1][2].source, "3");
    EXPECT_THROW(parseCsv("a\n\"open"), std::runtime_error);
    EXPECT_THROW(parseCsv("a\nx\"y\n"), std::runtime_error);
}

// A table read from a file in blocks gives the records and errors of the
// same text read whole, also where a doubled quote, a CR LF or a separator
// of several characters is cut by the end of a block.
TEST(Csv, ReadFromAFileAsFromMemory) {
    uxtest::TempDir dir;
    const std::size_t block = 64 * 1024;
    struct Case {
        std::string name, separator, quote, text;
    };
    std::vector<Case> cases;
    for (const std::size_t cut : {block - 2, block - 1, block, block + 1}) {
        // Padding so that the interesting characters straddle the block end.
        const std::string pad(cut - 8, 'p');
        cases.push_back({"quotes", ",", "\"", pad + ",\"a\"\"b\",\"\"\"\"\r\nx,\"q\nr\"\r\n"});
        cases.push_back({"separators", "::", "'", pad + "ab::'c''d'::e\r\nf::g"});
        cases.push_back({"no quote", ";", "", pad + "a\"b;c\r\r\nd"});
        cases.push_back({"error", ",", "\"", pad + "\n\nab,c\"d\n"});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + " at " + std::to_string(c.text.size()));
        std::vector<Record> whole;
        std::string wholeError;
        try {
            whole = parseSeparated(c.text, c.separator, c.quote);
        } catch (const std::runtime_error &e) {
            wholeError = e.what();
        }
        std::FILE *file = std::fopen(dir.write("t.csv", c.text).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        SeparatedReader reader(file, c.separator, c.quote);
        std::vector<Record> streamed;
        std::string streamedError;
        try {
            for (Record r; reader.read(r);)
                streamed.push_back(r);
        } catch (const std::runtime_error &e) {
            streamedError = e.what();
        }
        // Read again from the start: the same records.
        ASSERT_TRUE(reader.rewind());
        std::size_t again = 0;
        try {
            for (Record r; reader.read(r); ++again)
                ASSERT_EQ(r, streamed.at(again));
        } catch (const std::runtime_error &) {
        }
        std::fclose(file);
        EXPECT_EQ(streamedError, wholeError);
        if (!wholeError.empty())
            continue; // the records before the error were handed out
        EXPECT_EQ(again, streamed.size());
        ASSERT_EQ(streamed.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i)
            EXPECT_EQ(streamed[i], whole[i]) << "record " << i;
    }
    EXPECT_EQ(parseSeparated("a,b\r\n,\n", ",", "\"").back().size(), 2u);
}

// FormatRawValue with the plug-ins' records, as engine.h documents it.
TEST(Formatting, NumberAndDateRecords) {
    FieldItem item{};
    FieldStyle style{};
    item.style = &style;
    auto number = [&](std::uint16_t kind, const std::string &source, NumberFormatRecord f) {
        const std::string raw = rawBytes(kind, source);
        std::array<std::optional<std::string>, 5> pieces;
        Engine::formatRaw(kind, raw.empty() ? nullptr : raw.data(), &f, &item, pieces);
        std::string out;
        for (auto &p : pieces)
            out += p.value_or("");
        return out;
    };
    NumberFormatRecord f{};
    f.size = 50;
    f.decimals = 2;
    f.decimal_separator = '.';
    f.thousands_separator = ',';
    f.leading_zero = 1;
    f.negative_style = 1;
    EXPECT_EQ(number(UX_KIND_NUMBER, "-1234567.891", f), "-1,234,567.89");
    EXPECT_EQ(number(UX_KIND_NUMBER, "0.5", f), "0.50");
    f.leading_zero = 0;
    EXPECT_EQ(number(UX_KIND_NUMBER, "0.5", f), ".50");
    f.negative_style = 2;
    EXPECT_EQ(number(UX_KIND_INT16_A, "-12", {f}), "12.00-"); // integers: decimals as given
    f.negative_style = 3;
    f.decimals = 0;
    f.thousands_separator = 0;
    EXPECT_EQ(number(UX_KIND_INT32_A, "-123456", f), "(123456)");
    f.decimals = 3;
    f.decimal_separator = 0; // no separator (an empty sDecimal): the decimals after "."
    EXPECT_EQ(number(UX_KIND_NUMBER, "2.75", f), "2.750");
    const char euro[] = "EUR";
    f.decimal_separator = ',';
    f.decimals = 2;
    f.currency_symbol = euro;
    f.symbol_first = 0;
    f.symbol_spacing = 1;
    EXPECT_EQ(number(UX_KIND_CURRENCY, "3.5", f), "3,50 EUR");
    f.symbol_first = 1;
    f.symbol_spacing = 2;
    EXPECT_EQ(number(UX_KIND_CURRENCY, "3.5", f), "EUR3,50");
    EXPECT_EQ(number(UX_KIND_NUMBER, "", f), ""); // no value

    auto date = [&](DateFormatRecord d) {
        const std::string raw = rawBytes(UX_KIND_DATE, "2024-03-07");
        std::array<std::optional<std::string>, 5> pieces;
        Engine::formatRaw(UX_KIND_DATE, raw.data(), &d, &item, pieces);
        return pieces[2].value_or("");
    };
    DateFormatRecord d{};
    d.size = 24;
    d.order = 1;
    d.day_leading_zero = d.month_leading_zero = d.four_digit_year = 1;
    d.separator1 = d.separator2 = ".";
    EXPECT_EQ(date(d), "07.03.2024");
    d.order = 2;
    d.day_leading_zero = d.month_leading_zero = d.four_digit_year = 0;
    d.separator1 = d.separator2 = "/";
    EXPECT_EQ(date(d), "3/7/24");
    d.order = 0;
    d.separator1 = d.separator2 = "-";
    EXPECT_EQ(date(d), "24-3-7");

    // The item's own style (grid cells) means "as in the report".
    const std::string raw = rawBytes(UX_KIND_CURRENCY, "-1234.5");
    std::array<std::optional<std::string>, 5> pieces;
    Engine::formatRaw(UX_KIND_CURRENCY, raw.data(), &style, &item, pieces);
    EXPECT_EQ(pieces[0].value_or("") + pieces[1].value_or("") + pieces[2].value_or(""),
              "$-1,234.50");
}

// Numbers are read and shown without the C library's conversions on the
// common paths; what comes out must be what strtod, strtoll and printf give,
// for the values where the fast paths end and for a spread of others.
TEST(Formatting, FastNumberPathsMatchTheCLibrary) {
    auto reference = [](double v, int decimals) {
        double scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        char b[400];
        std::snprintf(b, sizeof b, "%.*f", decimals, std::round(std::fabs(v) * scale) / scale);
        return std::string(v < 0 && std::string(b).find_first_not_of("0.") != std::string::npos
                               ? "-"
                               : "") +
               b;
    };
    FieldItem item{};
    auto shown = [&](double v, int decimals) {
        NumberFormatRecord f{};
        f.size = 50;
        f.decimals = static_cast<std::uint16_t>(decimals);
        f.leading_zero = 1;
        f.negative_style = 1;
        std::array<std::optional<std::string>, 5> pieces;
        Engine::formatRaw(UX_KIND_NUMBER, &v, &f, &item, pieces);
        return pieces[1].value_or("") + pieces[2].value_or("");
    };
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  0.005,
                                  -0.004,
                                  2.675,
                                  1e-7,
                                  4503599627370495.0,
                                  4503599627370496.0,
                                  9007199254740993.0,
                                  4294967295.5,
                                  4294967296.25,
                                  1e300,
                                  -123456789.987654321};
    std::uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 3000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        double v;
        std::memcpy(&v, &x, sizeof v);
        // Random bit patterns, and decimal values of every size.
        if (std::isfinite(v))
            values.push_back(v);
        values.push_back(static_cast<double>(static_cast<std::int64_t>(x >> (x % 50))) /
                         std::pow(10.0, static_cast<double>(x % 9)));
    }
    for (const double v : values)
        for (int decimals : {0, 1, 2, 3, 6, 15})
            ASSERT_EQ(shown(v, decimals), reference(v, decimals)) << v << " with " << decimals;

    // Reading: every spelling strtod and strtoll take gives their value.
    const char *numbers[] = {"0",
                             "-0",
                             "1.5",
                             "1e5",
                             ".5",
                             "5.",
                             "+2.5",
                             " 3",
                             "1e-310",
                             "1e400",
                             "0x10",
                             "2.2250738585072014e-308",
                             "inf",
                             "nan",
                             "1,5",
                             "",
                             "-",
                             "12345678901234567890.5",
                             "-.5",
                             ".",
                             "1.2.3",
                             "0.000000000000001",
                             "123456789.012345",
                             "1234567890123456",
                             "-999999999999999",
                             "0.1",
                             "-0.000"};
    for (const char *text : numbers) {
        errno = 0;
        char *end = nullptr;
        const double v = std::strtod(text, &end);
        const bool valid = errno == 0 && end != text && *end == 0 && std::isfinite(v);
        std::string raw;
        try {
            raw = rawBytes(UX_KIND_NUMBER, text);
        } catch (const std::runtime_error &) {
            raw = "refused";
        }
        if (!*text)
            EXPECT_EQ(raw, "") << text;
        else if (!valid)
            EXPECT_EQ(raw, "refused") << text;
        else
            EXPECT_EQ(raw, std::string(reinterpret_cast<const char *>(&v), sizeof v)) << text;
    }
    const char *integers[] = {"0",  "-2147483648", "2147483647", "2147483648", "+7",
                              " 7", "7 ",          "07",         "1e3"};
    for (const char *text : integers) {
        errno = 0;
        char *end = nullptr;
        const long long v = std::strtoll(text, &end, 10);
        const bool valid =
            errno == 0 && end != text && *end == 0 && v >= INT32_MIN && v <= INT32_MAX;
        std::string raw;
        try {
            raw = rawBytes(UX_KIND_INT32_A, text);
        } catch (const std::runtime_error &) {
            raw = "refused";
        }
        const auto v32 = static_cast<std::int32_t>(v);
        EXPECT_EQ(raw, valid ? std::string(reinterpret_cast<const char *>(&v32), sizeof v32)
                             : std::string("refused"))
            << text;
    }
    // Dates: exactly yyyy-mm-dd, or what the scanf reading takes.
    EXPECT_EQ(rawBytes(UX_KIND_DATE, "2024-03-07"), rawBytes(UX_KIND_DATE, "2024-3-7"));
    EXPECT_THROW(rawBytes(UX_KIND_DATE, "2024-13-07"), std::runtime_error);
    EXPECT_THROW(rawBytes(UX_KIND_DATE, "2024-03-00"), std::runtime_error);
}

TEST(EngineState, OutputSeeksAndGroupEndings) {
    LayoutSpec spec = simpleLayout({});
    spec.levels = 2;
    spec.groupColumns = {0, 1};
    BuiltLayout layout(spec);
    Engine engine(layout, {{"a", "x"}, {"a", "x"}, {"a", "y"}, {"b", "y"}});
    EXPECT_EQ(engine.endingLevels(0), 0);
    EXPECT_EQ(engine.endingLevels(1), 1);
    EXPECT_EQ(engine.endingLevels(2), 2);
    EXPECT_EQ(engine.endingLevels(3), 2);

    JobContext *c = engine.context();
    std::uint16_t written = 0;
    std::uint32_t position = 0;
    ASSERT_EQ(c->write_output(c->engine, 0, 6, &written, "abcdef"), 0u);
    EXPECT_EQ(c->seek_output(c->engine, 0, 1, 0, &position), 0u);
    EXPECT_EQ(position, 6u);
    EXPECT_EQ(c->seek_output(c->engine, 0, 0, 2, &position), 0u);
    ASSERT_EQ(c->write_output(c->engine, 0, 2, &written, "XY"), 0u);
    EXPECT_EQ(engine.output().bytes, "abXYef"); // overwritten in place
    EXPECT_NE(c->seek_output(c->engine, 0, 1, -10, &position), 0u);
    engine.output().acceptAtMost = 1;
    ASSERT_EQ(c->write_output(c->engine, 0, 3, &written, "123"), 0u);
    EXPECT_EQ(written, 1);
}

// Records that come with their shown pieces have their raw values kept in
// the engine's table: each record still gets its own source's raw value and
// its fixed repeat flag, also where records share their pieces.
TEST(EngineState, RawValuesOfReadyRecordsFollowEachRecordsSource) {
    FieldSpec boolean;
    boolean.kind = UX_KIND_BOOLEAN;
    LineSpec line;
    line.fields = {boolean};
    BuiltLayout layout(simpleLayout({line}));
    const auto shared = std::make_shared<const Pieces>(Pieces{{{}, {}, "Yes", {}, {}}});
    const auto own = std::make_shared<const Pieces>(Pieces{{{}, {}, "No", {}, {}}});
    const char *sources[] = {"true", "true", "false", "false", ""};
    std::vector<Record> records;
    for (int i = 0; i < 5; ++i) {
        Value v(sources[i]);
        v.pieces = i < 3 ? shared : own;
        v.repeat = i == 1 || i == 3;
        records.push_back({v});
    }
    Engine engine(layout, records);
    FieldItem *item = layout.field(1, 0, 0);
    JobContext *c = engine.context();
    for (int pass = 0; pass < 2; ++pass) // (the second from the table)
        for (std::size_t r = 0; r < records.size(); ++r) {
            SCOPED_TRACE(r);
            engine.setRecord(r);
            const void *raw = nullptr;
            std::uint32_t repeated = 7;
            ASSERT_EQ(c->get_raw_value(c->engine, item, &raw, &repeated), 0u);
            EXPECT_EQ(repeated, r == 1 || r == 3 ? 1u : 0u);
            if (r == 4) {
                EXPECT_EQ(raw, nullptr); // an empty source: no value
                continue;
            }
            ASSERT_NE(raw, nullptr);
            std::uint32_t value = 0;
            std::memcpy(&value, raw, sizeof value);
            EXPECT_EQ(value, sources[r][0] == 't' ? 1u : 0u);
        }
}

// --- A whole export -------------------------------------------------------------------

class WholeExport : public ::testing::Test {
protected:
    uxtest::ProfileScope profile_{std::nullopt};
    uxtest::TempDir dir_;
    ScriptedHost host_;
    LayoutSpec spec_ = parseLayout(R"(area 1
line
text 0 "Item"
text 1000 "Qty"
area 3
line
field 0 1000 0
field 1000 500 1 kind=4
area 6
)");
};

TEST_F(WholeExport, FixedNameThroughFmtplainAndDestfile) {
    BuiltLayout layout(spec_);
    ExportSettings settings;
    settings.formatIndex = 1;
    settings.fixedName = dir_.file("Out.TTX");
    settings.host = &host_;
    ExportResult r = runExport(settings, layout, {{"nut", "3"}, {"bolt", "12"}});
    ASSERT_EQ(r.result, 0u) << r.failedStep;
    EXPECT_EQ(r.fileName, settings.fixedName);
    EXPECT_EQ(r.formatNames, (std::vector<std::string>{"Text", "Tab-separated text"}));
    const std::string expected = "\"Item\"\t\"Qty\"\r\n\"nut\"\t3\r\n\"bolt\"\t12\r\n";
    EXPECT_EQ(r.output, expected);
    EXPECT_EQ(uxtest::readFile(*settings.fixedName), expected);
    EXPECT_TRUE(host_.saveRequests().empty());
}

// The format's hint becomes the destination's file request: the Save dialog
// shows its title, filter and pattern; the chosen file receives the output.
TEST_F(WholeExport, SaveDialogFromTheFormatsHint) {
    BuiltLayout layout(spec_);
    ExportSettings settings;
    settings.host = &host_;
    const std::string chosen = dir_.file("report.txt");
    host_.queueSaveAnswer(chosen);
    ExportResult r = runExport(settings, layout, {{"nut", "3"}});
    ASSERT_EQ(r.result, 0u) << r.failedStep;
    ASSERT_EQ(host_.saveRequests().size(), 1u);
    const auto &request = host_.saveRequests()[0];
    EXPECT_EQ(request.title.value_or(""), "Choose Export File");
    EXPECT_EQ(request.filter, (std::vector<std::string>{"Text (*.txt)", "*.txt"}));
    EXPECT_EQ(request.file, "*.txt");
    EXPECT_EQ(request.defaultExt.value_or(""), "txt");
    EXPECT_EQ(uxtest::readFile(chosen), "Item      Qty\r\nnut           3\r\n");

    // Cancelled: result 6, no file.
    host_.queueSaveCancel();
    const std::string other = dir_.file("never.txt");
    ExportResult cancelled = runExport(settings, layout, {{"nut", "3"}});
    EXPECT_EQ(cancelled.result, 6u);
    EXPECT_EQ(cancelled.failedStep, "UXDInitExportDestination");
    EXPECT_FALSE(uxtest::readFile(other).has_value());
}

// Records read one at a time.
class ListReader : public RecordReader {
public:
    explicit ListReader(std::vector<Record> records, std::size_t failAt = SIZE_MAX)
        : records_(std::move(records)), failAt_(failAt) {}
    bool read(Record &out) override {
        if (next_ == failAt_)
            throw std::runtime_error("record cannot be read");
        if (next_ >= records_.size())
            return false;
        out = records_[next_++];
        return true;
    }

private:
    std::vector<Record> records_;
    std::size_t next_ = 0, failAt_;
};

// A streamed export writes the bytes of the export of the same records held
// in memory, through every format (group endings and repeats need the
// records around the current one), and replaces the chosen file only when it
// is done: a failed job or a record that cannot be read leave it as it was.
TEST_F(WholeExport, StreamedExportWritesTheSameBytes) {
    LayoutSpec spec = parseLayout(R"(levels 1
group 0
area 1
line
text 0 "Item"
area 2 group=1
line
field 0 1000 0
area 3
line
field 0 1000 0 nodup
field 1000 500 1 kind=4
field 1600 900 2 kind=6
field 2600 1000 3 kind=9
area 4 group=1
line
text 0 "end"
area 6
)");
    const std::vector<Record> records = {{"nut", "3", "1.5", "2024-01-02"},
                                         {"nut", "-4", "", "2024-01-03"},
                                         {"bolt", "12", "-0.125", ""},
                                         {"washer, \"big\"", "", "1234567.891", "1999-12-31"}};
    const std::pair<const char *, std::uint32_t> formats[] = {
        {"fmtplain", 0},     {"fmtplain", 1},       {"fmtdelimited", 0},
        {"fmtdelimited", 1}, {"fmtinterchange", 0}, {"fmtcolumns", 0}};
    for (const auto &[format, index] : formats) {
        SCOPED_TRACE(std::string(format) + " " + std::to_string(index));
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, records.size()}) {
            const std::vector<Record> some(records.begin(), records.begin() + count);
            BuiltLayout layout(spec);
            ExportSettings settings;
            settings.format = format;
            settings.formatIndex = index;
            settings.fixedName = dir_.file("memory.out");
            ScriptedHost memoryHost, streamHost;
            for (ScriptedHost *host : {&memoryHost, &streamHost}) {
                ScriptedHost::DialogAnswer sameForms; // numbers and dates as in the report
                sameForms.checks = {{101, 1}, {102, 1}};
                host->queueDialogAnswer(sameForms);
            }
            settings.host = &memoryHost;
            const ExportResult memory = runExport(settings, layout, some);
            ASSERT_EQ(memory.result, 0u) << memory.failedStep;
            settings.fixedName = dir_.file("streamed.out");
            settings.host = &streamHost;
            ListReader reader(some);
            const ExportResult streamed = runExport(settings, layout, reader);
            ASSERT_EQ(streamed.result, 0u) << streamed.failedStep;
            EXPECT_TRUE(streamed.output.empty());
            EXPECT_EQ(streamed.outputSize, memory.output.size());
            EXPECT_EQ(uxtest::readFile(dir_.file("streamed.out")), memory.output);
        }
    }

    BuiltLayout layout(spec);
    ExportSettings settings;
    settings.host = &host_;
    settings.fixedName = dir_.file("kept.out");
    dir_.write("kept.out", "old");
    ListReader broken(records, 2);
    EXPECT_THROW(runExport(settings, layout, broken), std::runtime_error);
    EXPECT_EQ(uxtest::readFile(*settings.fixedName), "old");
    struct stat before {};
    ASSERT_EQ(stat(settings.fixedName->c_str(), &before), 0);
    ListReader whole(records);
    ASSERT_EQ(runExport(settings, layout, whole).result, 0u);
    EXPECT_NE(uxtest::readFile(*settings.fixedName), "old");
#if !defined(_WIN32)
    // Nothing is left beside it, and it keeps its permissions.
    struct stat after {};
    ASSERT_EQ(stat(settings.fixedName->c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
#endif
}

TEST_F(WholeExport, UnknownPluginIsNamed) {
    BuiltLayout layout(spec_);
    ExportSettings settings;
    settings.format = "fmtnothing";
    try {
        runExport(settings, layout, {});
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find(std::string("fmtnothing") + kLibrarySuffix),
                  std::string::npos);
    }
}

} // namespace
