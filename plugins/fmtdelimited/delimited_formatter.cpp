// delimited_formatter.cpp - lines of separated values (see
// delimited_formatter.h).
#include "fmtdelimited/delimited_formatter.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace fmtdelimited {

namespace {

#pragma pack(push, 1)
// The decoded form of the character-separated options (15 bytes).
struct CharSepDecoded {
    std::uint16_t size;
    std::uint32_t same_number_formats;
    std::uint32_t same_date_formats;
    char quote;
    char *separator;
};
#pragma pack(pop)
static_assert(sizeof(CharSepDecoded) == 15, "decoded character-separated options: 15 bytes");

// Offsets shared by both forms.
constexpr std::size_t kNumbersAt = 2;
constexpr std::size_t kDatesAt = 6;
constexpr std::size_t kQuoteAt = 10;
constexpr std::size_t kTextAt = 11;
// The stored form: the fixed part and the separator's terminating zero.
constexpr std::size_t kStoredFixed = kTextAt + 1;

std::uint16_t sizeWord(const void *blob) {
    std::uint16_t size;
    std::memcpy(&size, blob, sizeof size);
    return size;
}

std::uint32_t word32(const void *blob, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, static_cast<const unsigned char *>(blob) + at, sizeof v);
    return v;
}

const char *orEmpty(const char *text) {
    return text ? text : "";
}

// The dialog's controls.
constexpr int kSeparatorBox = 1000;
constexpr int kQuoteBox = 1001;

} // namespace

// ---------------------------------------------------------------------------
// FormatState
// ---------------------------------------------------------------------------

FormatState::FormatState(void *parent, ReportLayout *layout, std::uint32_t formatIndex)
    : OptionsFormatter(parent, layout, formatIndex, startup(), 1) {
    gridAreasOnce_ = true;
}

void FormatState::setSeparator(const char *text) {
    separator_.assign(orEmpty(text), strnlen(orEmpty(text), kMaxSeparator));
}

void FormatState::setQuote(const char *text) {
    quote_.assign(orEmpty(text), strnlen(orEmpty(text), kMaxSeparator));
}

void FormatState::startLine() {
    line_.truncate(lineAt_);
    atLineStart_ = true;
    lineHasData_ = false;
}

std::uint32_t FormatState::writeLine() {
    line_.append("\r\n", 2);
    lineAt_ = line_.size();
    startLine();
    return lineAt_ >= kOutputBlock ? writeFinishedLines() : UX_OK;
}

std::uint32_t FormatState::writeFinishedLines() {
    const std::size_t n = lineAt_;
    line_.clear();
    lineAt_ = 0;
    startLine();
    return writeBytes(line_.data(), n);
}

std::uint32_t FormatState::failed(std::uint32_t rc) {
    // The engine may give the job up after a failed call: the lines finished
    // before it reach the engine now, as they would have without the
    // gathering. The failure stays the call's result.
    if (job_)
        writeFinishedLines();
    return rc;
}

std::uint32_t FormatState::endRow() {
    if (!lineHasData_) {
        startLine();
        return UX_OK;
    }
    return writeLine();
}

std::uint32_t FormatState::startJob(JobContext *context) {
    lineStart_ = orEmpty(startup_.text(kLineStart));
    lineStartLength_ = std::strlen(lineStart_);
    prepareValueWriting();
    // Lines of a job given up after a failure are not this job's.
    line_.clear();
    lineAt_ = 0;
    startLine();
    // In grid mode the opening areas are exported here; their values form a
    // line of their own (the walk ends it with endRow).
    const std::uint32_t rc = flatStart(context);
    return rc != UX_OK ? failed(rc) : UX_OK;
}

std::uint32_t FormatState::processRecord(std::uint16_t endingLevels, std::uint32_t lastRecord) {
    startLine();
    const std::uint32_t rc = flatRecord(endingLevels, lastRecord);
    return rc != UX_OK ? failed(rc) : UX_OK;
}

std::uint32_t FormatState::endJob() {
    startLine();
    // In grid mode the closing areas are exported here, on a line of their
    // own; then the rest of the output.
    return flatEndThenWrite([this] { return writeFinishedLines(); },
                            [this] {
                                line_.clear();
                                lineAt_ = 0;
                            });
}

// The value writing runs for every value: its steps are inlined into the
// loops that call them.
UX_HOT_INLINE void FormatState::appendPrefix() {
    if (atLineStart_) {
        line_.append(lineStart_, lineStartLength_);
        atLineStart_ = false;
    } else if (separator_.size() == 1) {
        *line_.reserve(1) = separator_[0];
        line_.commit(1);
    } else {
        line_.append(separator_);
    }
}

UX_HOT_INLINE void FormatState::appendSingleScanned(const char *piece, bool quoted) {
    // The value is scanned and copied in one step, behind the prefix and
    // room for a quote when it is a text (which is always quoted), else in
    // the quote's place; the prefix and the room for the value's first 16
    // characters are reserved first (the prefix committed with the value).
    const std::size_t prefixLength = atLineStart_ ? lineStartLength_ : separatorLength_;
    char *const start = line_.reserve(prefixLength + 2 + 16);
    char *const value = start + prefixLength + (quoted ? 1 : 0);
    unsigned found = quoted ? kStopOther : 0;
    const std::size_t n = scanner_.scanCopy(piece, value, found);
    if ((found & kStopQuote) || n > 16) {
        // The quote doubled, or a long value: the general way (nothing is
        // committed yet).
        appendPrefix();
        appendScanned(&piece, 1, quoted);
        return;
    }
    if (atLineStart_) {
        if (prefixLength != 0)
            std::memcpy(start, lineStart_, prefixLength);
        atLineStart_ = false;
    } else if (prefixLength != 0) {
        *start = separatorChar_;
    }
    char *const opening = start + prefixLength;
    if (!found) {
        line_.commit(prefixLength + n);
        return;
    }
    if (!quoted) {
        // Quoted after all (it holds a stop character): one character on.
        std::uint32_t w0, w1, w2, w3;
        std::memcpy(&w0, opening, 4);
        std::memcpy(&w1, opening + 4, 4);
        std::memcpy(&w2, opening + 8, 4);
        std::memcpy(&w3, opening + 12, 4);
        std::memcpy(opening + 1, &w0, 4);
        std::memcpy(opening + 5, &w1, 4);
        std::memcpy(opening + 9, &w2, 4);
        std::memcpy(opening + 13, &w3, 4);
    }
    *opening = quoteChar_;
    opening[n + 1] = quoteChar_;
    line_.commit(prefixLength + n + 2);
}

UX_HOT_INLINE void FormatState::appendValue(std::uint16_t kind, const ValueText *value) {
    const char *pieces[5];
    std::size_t count = 0;
    const bool text = ux::isTextKind(kind);
    if (text) {
        pieces[count++] = value && value->text ? value->text : "";
    } else {
        if (!value) {
            appendPrefix();
            return;
        }
        // The pieces in offset order (the record is packed: read by name).
        const char *prefix = value->prefix, *lead = value->lead, *body = value->text,
                   *trail = value->trail, *suffix = value->suffix;
        if (prefix)
            pieces[count++] = prefix;
        if (lead)
            pieces[count++] = lead;
        if (body)
            pieces[count++] = body;
        if (trail)
            pieces[count++] = trail;
        if (suffix)
            pieces[count++] = suffix;
    }
    if (singleCharacters_ && !quote_.empty() && count == 1 && scanner_.byBlocks(pieces[0])) {
        appendSingleScanned(pieces[0], text);
        return;
    }
    appendPrefix();
    if (quote_.empty()) {
        for (std::size_t k = 0; k < count; ++k)
            line_.append(pieces[k], std::strlen(pieces[k]));
        return;
    }
    if (singleCharacters_) {
        appendScanned(pieces, count, text);
        return;
    }
    if (text) {
        appendQuoted(pieces[0], std::strlen(pieces[0]));
        return;
    }
    // A separator or quote of several characters: only the whole value says
    // whether one is in it.
    appendJoinedValue(pieces, count);
}

UX_HOT_INLINE void FormatState::appendScanned(const char *const pieces[], std::size_t count,
                                              bool quoted) {
    // Each piece is scanned once, for its length and its stop characters at
    // the same time; then it is copied in one block. Only a value that holds
    // the quote is copied character by character, doubling the quote.
    std::size_t lengths[5];
    std::size_t total = 0;
    unsigned found = quoted ? kStopOther : 0;
    for (std::size_t k = 0; k < count; ++k) {
        lengths[k] = scanner_.scan(pieces[k], found);
        total += lengths[k];
    }
    const char quote = quote_[0];
    if (found & kStopQuote) {
        // At most every character is a doubled quote, then the two quotes.
        char *const start = line_.reserve(2 * total + 2);
        char *o = start;
        *o++ = quote;
        for (std::size_t k = 0; k < count; ++k)
            for (const char *p = pieces[k], *end = p + lengths[k]; p != end; ++p) {
                if (*p == quote)
                    *o++ = quote;
                *o++ = *p;
            }
        *o++ = quote;
        line_.commit(static_cast<std::size_t>(o - start));
        return;
    }
    const std::size_t quotes = found ? 1 : 0;
    // (16 more: a short piece is copied as a block of 16.)
    char *const start = line_.reserve(total + 2 * quotes + 16);
    char *o = start;
    if (quotes)
        *o++ = quote;
    for (std::size_t k = 0; k < count; ++k) {
        // Pieces are short: a block of 16, or four bytes at a time in place,
        // rather than a call to the library's copy.
        scanner_.copy(o, pieces[k], lengths[k]);
        o += lengths[k];
    }
    if (quotes)
        *o++ = quote;
    line_.commit(static_cast<std::size_t>(o - start));
}

UX_HOT_INLINE std::uint32_t FormatState::writeField(FieldItem *item) {
    if (std::uint32_t rc = validateField(item))
        return rc;
    if (item->hidden)
        return UX_OK;
    ValueText *value = nullptr;
    std::uint32_t repeated = 0;
    if (std::uint32_t rc = fetchValue(item, &value, &repeated))
        return rc;
    appendValue(item->descriptor->kind, value);
    lineHasData_ = true;
    return UX_OK;
}

void FormatState::appendValueApart(std::uint16_t kind, const ValueText *value) {
    appendValue(kind, value);
}

#if UX_BLOCKS
UX_BLOCKS_TARGET std::uint32_t FormatState::exportLineBlocks(LayoutLine *line) {
    namespace block = ux::block;
    for (std::uint16_t f = 0; f < line->field_count; ++f) {
        FieldItem *item = line->fields[f];
        if (std::uint32_t rc = validateField(item))
            return rc;
        if (item->hidden)
            continue;
        ValueText *value = nullptr;
        std::uint32_t repeated = 0;
        if (std::uint32_t rc = fetchValue(item, &value, &repeated))
            return rc;
        lineHasData_ = true;
        // A value of fewer than 16 characters without the quote in it: the
        // pending prefix, then its block, in quotes when it is a text or
        // holds CR, LF or the separator. Everything else the general way.
        const std::uint16_t kind = item->descriptor->kind;
        const bool text = ux::isTextKind(kind);
        __m128i v;
        unsigned n = 0;
        if (!blockValues_ || !block::valueText(value, text, v, n) ||
            (block::lanesOf(v, quoteChar_) & ((1u << n) - 1)) != 0) {
            appendValueApart(kind, value);
            continue;
        }
        const unsigned stops =
            block::lanesOf(v, '\r') | block::lanesOf(v, '\n') | block::lanesOf(v, separatorChar_);
        const bool quoted = text || (stops & ((1u << n) - 1)) != 0;
        const std::size_t prefixLength = atLineStart_ ? lineStartLength_ : separatorLength_;
        char *const start = line_.reserve(prefixLength + n + 2 + 16);
        if (atLineStart_) {
            if (prefixLength != 0)
                std::memcpy(start, lineStart_, prefixLength);
            atLineStart_ = false;
        } else if (prefixLength != 0) {
            *start = separatorChar_;
        }
        char *const o = start + prefixLength;
        if (quoted) {
            *o = quoteChar_;
            block::store(o + 1, v);
            o[n + 1] = quoteChar_;
            line_.commit(prefixLength + n + 2);
        } else {
            block::store(o, v);
            line_.commit(prefixLength + n);
        }
    }
    return UX_OK;
}
#endif

std::uint32_t FormatState::exportLine(LayoutArea *, LayoutLine *line) {
#if UX_BLOCKS
    if (blocks_)
        return exportLineBlocks(line);
#endif
    for (std::uint16_t f = 0; f < line->field_count; ++f)
        if (std::uint32_t rc = writeField(line->fields[f]))
            return rc;
    return UX_OK;
}

std::uint32_t FormatState::exportFieldItem(FieldItem *item) {
    return writeField(item);
}

std::uint32_t FormatState::exportGridRow(LayoutArea *, GridRow *row, std::uint16_t columns) {
    // Values written before the grid (group headers) end their own line.
    if (std::uint32_t rc = endRow())
        return rc;
    for (std::uint16_t c = 0; c < columns; ++c) {
        GridCell *cell = row->cells[c];
        if (!cell) {
            appendPrefix();
            continue;
        }
        if (std::uint32_t rc = exportGridCell(cell))
            return rc;
    }
    return writeLine();
}

std::uint32_t FormatState::exportGridCell(GridCell *cell) {
    FieldItem *item = cell->item;
    if (std::uint32_t rc = validateField(item))
        return rc;
    if (item->hidden)
        return UX_OK;
    lineHasData_ = true;
    ValueText *value = nullptr;
    if (std::uint32_t rc = formatCell(item, cell->raw, &value))
        return rc;
    appendValue(item->descriptor->kind, value);
    return UX_OK;
}

void FormatState::prepareValueWriting() {
    std::memset(stops_, 0, sizeof stops_);
    stops_[static_cast<unsigned char>('\r')] = true;
    stops_[static_cast<unsigned char>('\n')] = true;
    if (!quote_.empty())
        stops_[static_cast<unsigned char>(quote_[0])] = true;
    if (!separator_.empty())
        stops_[static_cast<unsigned char>(separator_[0])] = true;
    singleCharacters_ = quote_.size() <= 1 && separator_.size() <= 1;
    quoteChar_ = quote_.empty() ? 0 : quote_[0];
    separatorChar_ = separator_.empty() ? 0 : separator_[0];
    separatorLength_ = separator_.size();
    blocks_ = ux::blocksAvailable();
    blockValues_ = singleCharacters_ && !quote_.empty();
    // (A separator or quote "" adds nothing to look for.)
    scanner_.prepare(quote_.empty() ? 0 : quote_[0], '\r', '\n',
                     separator_.empty() ? 0 : separator_[0]);
}

void FormatState::appendJoinedValue(const char *const pieces[], std::size_t count) {
    joined_.clear();
    for (std::size_t k = 0; k < count; ++k)
        joined_ += pieces[k];
    if (needsQuotes(joined_.data(), joined_.size()))
        appendQuoted(joined_.data(), joined_.size());
    else
        line_.append(joined_);
}

// One pass over the characters; the table picks the few that need a closer
// look.
bool FormatState::needsQuotes(const char *p, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i) {
        const char c = p[i];
        if (!stops_[static_cast<unsigned char>(c)])
            continue;
        if (c == '\r' || c == '\n')
            return true;
        if (!quote_.empty() && c == quote_[0] && separatorAt(p + i, n - i, quote_))
            return true;
        if (!separator_.empty() && c == separator_[0] && separatorAt(p + i, n - i, separator_))
            return true;
    }
    return false;
}

bool FormatState::separatorAt(const char *p, std::size_t n, const std::string &text) {
    return text.size() <= n && std::memcmp(p, text.data(), text.size()) == 0;
}

void FormatState::appendQuoted(const char *p, std::size_t n) {
    // At most every character starts a doubled quote text: 2n + two quotes.
    const std::size_t q = quote_.size();
    char *const start = line_.reserve(2 * n + 2 * q);
    char *o = start;
    std::memcpy(o, quote_.data(), q);
    o += q;
    const char quote = quote_[0];
    const char *const end = p + n;
    while (p != end) {
        const char *hit = static_cast<const char *>(std::memchr(p, quote, end - p));
        if (hit && !separatorAt(hit, end - hit, quote_)) {
            // The first character of a longer quote text, not the text.
            ++hit;
            std::memcpy(o, p, hit - p);
            o += hit - p;
            p = hit;
            continue;
        }
        // Up to and with the quote text, then the quote text again.
        const char *stop = hit ? hit + q : end;
        std::memcpy(o, p, stop - p);
        o += stop - p;
        if (hit) {
            std::memcpy(o, quote_.data(), q);
            o += q;
        }
        p = stop;
    }
    std::memcpy(o, quote_.data(), q);
    o += q;
    line_.commit(static_cast<std::size_t>(o - start));
}

// ---------------------------------------------------------------------------
// CTSVFormatter
// ---------------------------------------------------------------------------

std::uint32_t CTSVFormatter::applyOptions(const void *blob) {
    const std::uint32_t rc = blob ? applyNumberDateBlob(blob) : numberDateDialog();
    if (rc)
        return rc;
    setSeparator(startup_.text(formatIndex_ == 0 ? kCommaSeparator : kTabSeparator));
    setQuote(startup_.text(kQuoteText));
    return UX_OK;
}

std::uint32_t CTSVFormatter::encodeOptions(const void **blob, std::uint16_t *size) {
    return encodeNumberDate(blob, size);
}

std::uint32_t CTSVFormatter::decodeOptions(void **blob) {
    return decodeNumberDate(blob);
}

// ---------------------------------------------------------------------------
// CharSVFormatter
// ---------------------------------------------------------------------------

CharSVFormatter::CharSVFormatter(void *parent, ReportLayout *layout, std::uint32_t formatIndex)
    : FormatState(parent, layout, formatIndex) {
    separator_ = ",";
    quote_ = "\"";
}

CharSVFormatter::~CharSVFormatter() {
    std::free(stored_);
}

std::uint32_t CharSVFormatter::separatorDialog() {
    const std::intptr_t result = ux::platform::dialogBox(
        startup_.dialogModule("CharSepOptions"), "CharSepOptions", parent_, &CharSepOptionsDlgProc,
        reinterpret_cast<ux::platform::LParam>(this));
    return result == UXHOST_IDOK ? UX_OK : UX_ECANCELLED;
}

std::uint32_t CharSVFormatter::applyOptions(const void *blob) {
    if (!blob) {
        if (std::uint32_t rc = separatorDialog())
            return rc;
        return numberDateDialog();
    }
    const auto *bytes = static_cast<const unsigned char *>(blob);
    const std::uint16_t word = sizeWord(blob);
    const char *separator = nullptr;
    if (word & UX_BLOB_STORED) {
        const std::size_t size = word & ~UX_BLOB_STORED;
        if (size < kStoredFixed)
            return UX_EINVALID;
        const char *text = reinterpret_cast<const char *>(bytes + kTextAt);
        if (!std::memchr(text, 0, size - kTextAt))
            return UX_EINVALID; // not ended inside the blob
        separator = text;
    } else {
        if (word != sizeof(CharSepDecoded))
            return UX_EINVALID;
        std::memcpy(&separator, bytes + kTextAt, sizeof separator);
        if (!separator)
            return UX_EINVALID;
    }
    if (strnlen(separator, kMaxSeparator + 1) > kMaxSeparator)
        return UX_EINVALID;
    setSeparator(separator);
    const char quote[2] = {static_cast<char>(bytes[kQuoteAt]), 0};
    setQuote(quote);
    setSameNumberFormats(word32(blob, kNumbersAt) != 0);
    setSameDateFormats(word32(blob, kDatesAt) != 0);
    return UX_OK;
}

std::uint32_t CharSVFormatter::encodeOptions(const void **blob, std::uint16_t *size) {
    std::free(stored_);
    const std::size_t n = separator_.size() + kStoredFixed;
    stored_ = static_cast<unsigned char *>(std::malloc(n));
    if (!stored_)
        return UX_ENOMEM;
    const std::uint16_t word = static_cast<std::uint16_t>(n | UX_BLOB_STORED);
    const std::uint32_t numbers = sameNumberFormats() ? 1 : 0;
    const std::uint32_t dates = sameDateFormats() ? 1 : 0;
    std::memcpy(stored_, &word, sizeof word);
    std::memcpy(stored_ + kNumbersAt, &numbers, sizeof numbers);
    std::memcpy(stored_ + kDatesAt, &dates, sizeof dates);
    stored_[kQuoteAt] = static_cast<unsigned char>(quote_.empty() ? 0 : quote_[0]);
    std::memcpy(stored_ + kTextAt, separator_.c_str(), separator_.size() + 1);
    if (blob)
        *blob = stored_;
    if (size)
        *size = static_cast<std::uint16_t>(n);
    return UX_OK;
}

std::uint32_t CharSVFormatter::decodeOptions(void **blob) {
    if (!blob)
        return UX_EINVALID;
    *blob = nullptr;
    auto *decoded = static_cast<CharSepDecoded *>(std::malloc(sizeof(CharSepDecoded)));
    char *separator = static_cast<char *>(std::malloc(separator_.size() + 1));
    if (!decoded || !separator) {
        std::free(decoded);
        std::free(separator);
        return UX_ENOMEM;
    }
    std::memcpy(separator, separator_.c_str(), separator_.size() + 1);
    decoded->size = sizeof(CharSepDecoded);
    decoded->same_number_formats = sameNumberFormats() ? 1 : 0;
    decoded->same_date_formats = sameDateFormats() ? 1 : 0;
    decoded->quote = quote_.empty() ? 0 : quote_[0];
    decoded->separator = separator;
    *blob = decoded;
    return UX_OK;
}

void freeOptions(std::uint32_t, void *blob) {
    if (!blob)
        return;
    // Every blob starts with its size word; only the decoded character-
    // separated form owns more than itself.
    if (sizeWord(blob) == sizeof(CharSepDecoded)) {
        char *separator = nullptr;
        std::memcpy(&separator, static_cast<unsigned char *>(blob) + kTextAt, sizeof separator);
        std::free(separator);
    }
    std::free(blob);
}

} // namespace fmtdelimited

extern "C" std::intptr_t UX_CALLBACK CharSepOptionsDlgProc(ux::platform::Hwnd dialog,
                                                           std::uint32_t message,
                                                           ux::platform::WParam wparam,
                                                           ux::platform::LParam lparam) {
    namespace p = ux::platform;
    using fmtdelimited::kMaxSeparator;
    if (message == p::WM_INITDIALOG) {
        p::setWindowLong(dialog, p::DWL_USER, lparam);
        p::sendMessage(p::getDlgItem(dialog, fmtdelimited::kSeparatorBox), p::EM_LIMITTEXT,
                       kMaxSeparator, 0);
        p::sendMessage(p::getDlgItem(dialog, fmtdelimited::kQuoteBox), p::EM_LIMITTEXT,
                       kMaxSeparator, 0);
        if (auto *formatter = reinterpret_cast<fmtdelimited::FormatState *>(lparam)) {
            p::setDlgItemText(dialog, fmtdelimited::kSeparatorBox, formatter->separator().c_str());
            p::setDlgItemText(dialog, fmtdelimited::kQuoteBox, formatter->quote().c_str());
        }
        return 1;
    }
    if (message != p::WM_COMMAND)
        return 0;
    const int id = static_cast<int>(wparam & 0xFFFF);
    if (id == UXHOST_IDOK) {
        auto *formatter =
            reinterpret_cast<fmtdelimited::FormatState *>(p::getWindowLong(dialog, p::DWL_USER));
        if (formatter) {
            char text[kMaxSeparator + 1];
            p::getDlgItemText(dialog, fmtdelimited::kSeparatorBox, text, sizeof text);
            formatter->setSeparator(text);
            p::getDlgItemText(dialog, fmtdelimited::kQuoteBox, text, sizeof text);
            formatter->setQuote(text);
        }
        p::endDialog(dialog, UXHOST_IDOK);
        return 1;
    }
    if (id == UXHOST_IDCANCEL) {
        p::endDialog(dialog, UXHOST_IDCANCEL);
        return 1;
    }
    return 0;
}
