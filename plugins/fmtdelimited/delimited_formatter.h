// delimited_formatter.h - the formatters of fmtdelimited.
//
// Every record of the flat walk is one line of separated values: the values
// of every shown field item of every area the record passes through, in
// array order (fixed texts are never written), each preceded by the pending
// prefix - the line-start text before the first value of a line, the
// separator before every later one. A line ends with CR LF when the record is
// full and a value was written; nothing at all is written for a line without
// values. Texts stand between quotes; a value of any other kind is written as
// it is unless it contains the separator, the quote, CR or LF, in which case
// it is quoted too. Inside quotes every quote text is doubled, so that every
// reader of separated values gets the value back exactly. An empty quote text
// means no quoting at all.
//
// In grid mode each grid row is one line (a null cell is an empty value), and
// the values of the opening areas (exported once at the job start) and of the
// closing areas (once at its end) each form a line of their own.
//
//   CTSVFormatter (index 0, "Comma-separated values (CSV)", and index 1,
//   "Tab-separated values"): separator and quote from the resource texts;
//   options: the number and date options (NumberDateOptions blob).
//
//   CharSVFormatter (any other index, "Character-separated values"):
//   separator and quote chosen in the CharSepOptions dialog ("," and a double
//   quote until then), at most 16 characters each; options blob in stored
//   form (size word with 0x8000: flags, first quote character, separator text
//   inline) or decoded form (15 bytes: flags, quote character, pointer to the
//   separator).
#ifndef FMTDELIMITED_DELIMITED_FORMATTER_H
#define FMTDELIMITED_DELIMITED_FORMATTER_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/number_date.h"
#include "core/output_buffer.h"
#include "core/text_scan.h"
#include "core/value_block.h"

namespace fmtdelimited {

// The longest separator or quote an instance holds.
inline constexpr std::size_t kMaxSeparator = 16;
// Finished lines are gathered and written in blocks of about this size.
inline constexpr std::size_t kOutputBlock = 32768;

// Resource texts of the plug-in.
enum : std::uint32_t {
    kCsvName = 1000,
    kTsvName = 1001,
    kCharName = 1002,
    kDialogTitle = 1003,
    kCsvFilter = 1004,
    kTsvFilter = 1005,
    kCharFilter = 1006,
    kLineStart = 1007,
    kCommaSeparator = 1008,
    kTabSeparator = 1009,
    kQuoteText = 1010,
};

// The plug-in's start-up (its resource texts and dialogs).
const ux::PluginStartup &startup();

class FormatState : public ux::OptionsFormatter {
public:
    FormatState(void *parent, ReportLayout *layout, std::uint32_t formatIndex);

    std::uint32_t startJob(JobContext *context) override;
    std::uint32_t processRecord(std::uint16_t endingLevels, std::uint32_t lastRecord) override;
    std::uint32_t endJob() override;

    const std::string &separator() const { return separator_; }
    const std::string &quote() const { return quote_; }
    // Both keep at most 16 characters.
    void setSeparator(const char *text);
    void setQuote(const char *text);

protected:
    std::uint32_t exportLine(LayoutArea *area, LayoutLine *line) override;
    std::uint32_t exportGridRow(LayoutArea *area, GridRow *row, std::uint16_t columns) override;
    std::uint32_t exportTextItem(TextItem *) override { return UX_OK; }
    std::uint32_t exportFieldItem(FieldItem *item) override;
    // Ends a line that holds a value: CR LF, and the line is written.
    std::uint32_t endRow() override;

    std::string separator_;
    std::string quote_;

private:
    std::uint32_t exportGridCell(GridCell *cell);
    // A field item's value on the line (what exportFieldItem does, called
    // directly for every item of a line).
    std::uint32_t writeField(FieldItem *item);
    void startLine();
    // What the value writing needs of the separator and the quote, worked
    // out once per job (they do not change during one).
    void prepareValueWriting();
    // The pending prefix: the line-start text before the first value of a
    // line, the separator before every later one.
    void appendPrefix();
    // The pending prefix, then the value (quoted as the header says); the
    // prefix becomes the separator.
    void appendValue(std::uint16_t kind, const ValueText *value);
    [[gnu::noinline]] void appendValueApart(std::uint16_t kind, const ValueText *value);
#if UX_BLOCKS
    // exportLine's loop with the values of fewer than 16 characters written
    // from blocks (separator and quote of one character each, a quote).
    UX_BLOCKS_TARGET std::uint32_t exportLineBlocks(LayoutLine *line);
#endif
    // A value's pieces with a separator and quote of one character each, in
    // quotes when `quoted` or when they hold a stop character (the quote
    // doubled inside).
    void appendScanned(const char *const pieces[], std::size_t count, bool quoted);
    // A value of one piece that the scanner takes as blocks: the pending
    // prefix and the piece, scanned and copied at once (separator and quote
    // of one character each).
    void appendSingleScanned(const char *piece, bool quoted);
    // A value of more than one piece, with a separator or quote of more than
    // one character (which a joint of two pieces may hold).
    void appendJoinedValue(const char *const pieces[], std::size_t count);
    // The quote, the text with every quote text in it doubled, the quote.
    void appendQuoted(const char *text, std::size_t n);
    // Whether a value written without quotes would not read back as itself:
    // it holds CR, LF, the quote text or the separator text.
    bool needsQuotes(const char *text, std::size_t n) const;
    // `text` starts at p (n characters available).
    static bool separatorAt(const char *p, std::size_t n, const std::string &text);
    // Ends the line (CR LF); the finished lines are written when they fill
    // a block.
    std::uint32_t writeLine();
    // Writes the finished lines (the line being built is empty then).
    std::uint32_t writeFinishedLines();
    // A call's failure `rc`, after writing the lines finished before it.
    std::uint32_t failed(std::uint32_t rc);

    const char *lineStart_ = "";
    std::size_t lineStartLength_ = 0;
    // The finished lines not yet written (up to lineAt_), then the line
    // being built.
    ux::OutputBuffer line_;
    std::size_t lineAt_ = 0;
    // The characters a value's scan stops at: CR, LF and the first character
    // of the quote and of the separator.
    bool stops_[256] = {};
    // The same for a separator and quote of one character each, telling the
    // quote (which is doubled inside a value) from the others.
    static constexpr unsigned kStopOther = ux::TextScanner::kOther;
    static constexpr unsigned kStopQuote = ux::TextScanner::kSingle;
    ux::TextScanner scanner_;
    // Separator and quote of at most one character each: a value's pieces
    // can be scanned and quoted one by one.
    bool singleCharacters_ = true;
    // Then the quote and the separator (0: none; its length, 0 or 1).
    char quoteChar_ = 0;
    char separatorChar_ = 0;
    std::size_t separatorLength_ = 0;
    bool blocks_ = false;      // the job's lines run exportLineBlocks
    bool blockValues_ = false; // which writes values from blocks
    std::string joined_;       // a value joined for the scan (appendJoinedValue)
    bool atLineStart_ = true;
    bool lineHasData_ = false;
};

class CTSVFormatter final : public FormatState {
public:
    using FormatState::FormatState;
    // With a blob: its two flags (5 when it is not a 10-byte NumberDateOptions
    // record); without: the number and date options dialog (6 on Cancel).
    // Then the separator and quote of the index from the resource texts.
    std::uint32_t applyOptions(const void *blob) override;
    std::uint32_t encodeOptions(const void **blob, std::uint16_t *size) override;
    std::uint32_t decodeOptions(void **blob) override;
};

class CharSVFormatter final : public FormatState {
public:
    CharSVFormatter(void *parent, ReportLayout *layout, std::uint32_t formatIndex);
    ~CharSVFormatter() override;
    // With a blob: separator, quote character and flags from its stored or
    // decoded form; 5 when the blob is not a well-formed one (size below the
    // fixed part or not its own, a text not ended inside it, a null pointer,
    // a separator of more than 16 characters). Without: the character-separated
    // options dialog, then the number and date options dialog (6 on Cancel in
    // either).
    std::uint32_t applyOptions(const void *blob) override;
    std::uint32_t encodeOptions(const void **blob, std::uint16_t *size) override;
    std::uint32_t decodeOptions(void **blob) override;
    std::uint32_t separatorDialog();

private:
    unsigned char *stored_ = nullptr; // the last stored-form blob
};

// Releases a decoded blob of any of the plug-in's formats, by its form.
void freeOptions(std::uint32_t index, void *blob);

} // namespace fmtdelimited

extern "C" {
// The character-separated options dialog's procedure: WM_INITDIALOG keeps the
// instance with the dialog, limits both edit boxes to 16 characters and shows
// the separator and quote; OK stores both as typed and ends with 1; Cancel
// ends with 2 and changes nothing.
UX_EXPORT std::intptr_t UX_CALLBACK CharSepOptionsDlgProc(ux::platform::Hwnd dialog,
                                                          std::uint32_t message,
                                                          ux::platform::WParam wparam,
                                                          ux::platform::LParam lparam);
}

#endif // FMTDELIMITED_DELIMITED_FORMATTER_H
