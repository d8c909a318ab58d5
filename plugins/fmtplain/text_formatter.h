// text_formatter.h - the two formatters of fmtplain.
//
//   TextStyleFormatter ("Text", format index 0): every report line becomes one
//   text line, items placed at the character column their position gives
//   (100 layout units = one column), values aligned inside their field, and
//   growing text fields wrapped into continuation lines.
//
//   TabSeparatedFormatter ("Tab-separated text", any other index): every
//   report line becomes one line of tab-separated values; fixed texts and
//   text values stand between double quotes, with each double quote inside
//   them doubled so that the file reads back as written.
//
// Both run the structured walk, ask the engine for values as the report shows
// them (GetReportValue) and end every line with CR LF. Finished lines are
// gathered and written in blocks of about 32 KB: before the output position
// is asked for or moved (continuation lines), at the job's end, and when a
// call fails (the lines finished before the failure reach the engine first).
#ifndef FMTPLAIN_TEXT_FORMATTER_H
#define FMTPLAIN_TEXT_FORMATTER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/formatter.h"
#include "core/value_block.h"

namespace fmtplain {

// Characters one line may hold; longer lines are cut to their first 511.
inline constexpr std::size_t kLineCapacity = 511;
// Finished lines are gathered and written in blocks of about this size.
inline constexpr std::size_t kOutputBlock = 32768;

class TextFormatter : public ux::Formatter {
public:
    using Formatter::Formatter;

    // No options: a blob is ignored, encoding gives a null blob of size 0,
    // decoding gives null.
    std::uint32_t applyOptions(const void *) override { return UX_OK; }
    std::uint32_t encodeOptions(const void **blob, std::uint16_t *size) override;
    std::uint32_t decodeOptions(void **blob) override;
    std::uint32_t startJob(JobContext *context) override;
    std::uint32_t processRecord(std::uint16_t endingLevels, std::uint32_t) override;
    std::uint32_t endJob() override;

    // The line being built (for tests of the formatter on its own).
    const char *lineText() const { return line_; }
    std::size_t lineLength() const { return length_; }

protected:
    // A report line: its items merged by position, then the line ends.
    std::uint32_t exportLine(LayoutArea *area, LayoutLine *line) override;
    // A grid row: its cells in column order, then the line ends under the
    // details area's blank-line rule.
    std::uint32_t exportGridRow(LayoutArea *area, GridRow *row, std::uint16_t columns) override;
    // A null text or a text of exactly one tab produces nothing.
    std::uint32_t exportTextItem(TextItem *item) override;
    // Hidden: nothing; zero: empty value; a suppressed repeat: empty value;
    // else the value at the item's own position and width.
    std::uint32_t exportFieldItem(FieldItem *item) override;
    std::uint32_t exportGridCell(GridCell *cell);

    virtual std::uint32_t writeTextItem(TextItem *item) = 0;
    // A value's text placed as the item at `position` with `width` shows it.
    virtual std::uint32_t writeValue(FieldItem *item, std::string_view text, std::int16_t position,
                                     std::uint16_t width) = 0;
    virtual std::uint32_t writeEmptyValue() = 0;
    // The start every field export shares: checks the item, then settles the
    // fields that show no value (hidden: nothing; zero: an empty value).
    // `settled` tells the caller whether anything is left to do.
    std::uint32_t settleValuelessField(FieldItem *item, bool &settled);
    // settleValuelessField, then the value's text (a suppressed repeat
    // settles the field as an empty value).
    std::uint32_t fieldText(FieldItem *item, std::string_view &text, bool &settled);

    // The line buffer.
    void clearLine() {
        length_ = 0;
        line_[0] = 0;
    }
    // (Inline: they run several times for every value. A short piece is
    // copied four characters at a time in place rather than through a
    // library call.)
    UX_HOT_INLINE void appendText(const char *text, std::size_t n) {
        if (n == 0)
            return; // (an empty value's text may be a null pointer)
        const std::size_t room = kLineCapacity - length_;
        if (n > room)
            n = room;
        char *const out = line_ + length_;
        if (n <= kShortPiece) {
            ux::copyShort(out, text, n);
        } else {
            std::memcpy(out, text, n);
        }
        length_ += n;
        line_[length_] = 0;
    }
    UX_HOT_INLINE void appendChars(char c, std::size_t n) {
        const std::size_t room = kLineCapacity - length_;
        if (n > room)
            n = room;
        char *const out = line_ + length_;
        if (n <= kShortPiece) {
            // Whole words: up to three characters past the run, into the
            // line's spare room (the NUL below ends the line before them).
            const std::uint32_t word = static_cast<unsigned char>(c) * 0x01010101u;
            for (std::size_t i = 0; i < n; i += 4)
                std::memcpy(out + i, &word, 4);
        } else {
            std::memset(out, c, n);
        }
        length_ += n;
        line_[length_] = 0;
    }
    // Adds the line and CR LF to the finished lines unless it is blank and
    // the area drops blank lines (a line of spaces, tabs and double quotes
    // only is blank); then empties the buffer. The finished lines are
    // written when they fill a block.
    std::uint32_t endLine(LayoutArea *area);
    // Writes the finished lines (before the output position is used).
    std::uint32_t writeFinishedLines();

private:
    // A call's failure `rc`, after writing the lines finished before it.
    std::uint32_t failed(std::uint32_t rc);

    ux::OutputBuffer finished_; // finished lines not yet written
    // Pieces up to this length are copied in place (see appendText).
    static constexpr std::size_t kShortPiece = 16;

protected:
    bool blocks_ = false; // the job's lines run their block form
    // The line, then its NUL or CR LF, then room for the last word of a
    // run of characters (appendChars).
    char line_[kLineCapacity + 2 + 4] = {};
    std::size_t length_ = 0;
    ux::OutputBuffer text_; // a value of several pieces, joined
};

class TabSeparatedFormatter final : public TextFormatter {
public:
    using TextFormatter::TextFormatter;

protected:
    std::uint32_t exportLine(LayoutArea *area, LayoutLine *line) override;
    std::uint32_t exportGridRow(LayoutArea *area, GridRow *row, std::uint16_t columns) override;
    std::uint32_t writeTextItem(TextItem *item) override;
    std::uint32_t writeValue(FieldItem *item, std::string_view text, std::int16_t position,
                             std::uint16_t width) override;
    std::uint32_t writeEmptyValue() override;

private:
    // A double quote, the text with each double quote doubled, a double quote.
    void appendQuoted(const char *text, std::size_t n);
    const char *separator_ = ""; // written before the next item of the line
};

class TextStyleFormatter final : public TextFormatter {
public:
    using TextFormatter::TextFormatter;

    int column() const { return column_; }

protected:
    // The line, then continuation lines while a growing field has text left.
    std::uint32_t exportLine(LayoutArea *area, LayoutLine *line) override;
    std::uint32_t exportGridRow(LayoutArea *area, GridRow *row, std::uint16_t columns) override;
    std::uint32_t exportFieldItem(FieldItem *item) override;
    std::uint32_t writeTextItem(TextItem *item) override;
    std::uint32_t writeValue(FieldItem *item, std::string_view text, std::int16_t position,
                             std::uint16_t width) override;
    std::uint32_t writeEmptyValue() override { return UX_OK; }

private:
    // A fetched value written as writeValue writes it (not inlined).
    [[gnu::noinline]] std::uint32_t writeShown(FieldItem *item, const ValueText *value);
#if UX_BLOCKS
    // exportLineItems with the values of fewer than 16 characters placed as
    // blocks, and one field item of it.
    UX_BLOCKS_TARGET std::uint32_t exportItemsBlocks(LayoutLine *line);
    UX_BLOCKS_TARGET std::uint32_t fieldBlocks(FieldItem *item);
#endif
    static bool isGrowing(const FieldItem *item);
    // One line of a growing field; `firstLine` starts its progress afresh.
    std::uint32_t growingField(FieldItem *item, bool firstLine);
    // Writes one wrapped line from `rest`; `used` receives the characters
    // taken from it (written or skipped). True when no text remains.
    bool wrappedLine(FieldItem *item, const char *rest, std::size_t &used);
    // Text items: to the column of `position`, one space after the current
    // column when that is not left of it.
    void moveToColumn(std::int16_t position);
    // Values: to the column of `position` when it is right of the current one.
    void advanceToColumn(std::int16_t position);
    void appendSpaces(std::size_t n);
    void appendWritten(const char *text, std::size_t n);
    // The font's average character width, measured once and kept in
    // FontMetrics; one character per 100 layout units when it cannot be
    // measured.
    int characterWidth(FontMetrics *font);

    // The last field width worked out: width, average character width and
    // the characters they fit.
    std::uint16_t lastWidth_ = 0;
    int lastAverage_ = 0;
    std::size_t lastFits_ = 0;
    int column_ = 0;         // characters placed on the line so far
    std::uint32_t mark_ = 0; // output position before a continuation pass
    bool lineWritten_ = false;
    bool lineDone_ = true;
};

} // namespace fmtplain

#endif // FMTPLAIN_TEXT_FORMATTER_H
