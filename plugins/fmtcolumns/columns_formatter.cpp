// columns_formatter.cpp - fixed-width record lines (see columns_formatter.h).
#include "fmtcolumns/columns_formatter.h"

#include <cstring>

#include "core/line_breaks.h"

namespace fmtcolumns {

ColumnsFormatter::ColumnsFormatter(void *parent, ReportLayout *layout, std::uint32_t formatIndex)
    : OptionsFormatter(parent, layout, formatIndex, startup(), 0) {}

std::uint32_t ColumnsFormatter::applyOptions(const void *blob) {
    return blob ? applyNumberDateBlob(blob) : numberDateDialog();
}

const char *ColumnsFormatter::errorText() const {
    startup_.loadText(widthError_ ? kWidthError : kGeneralError, errorText_, sizeof errorText_);
    return errorText_;
}

std::uint32_t ColumnsFormatter::startJob(JobContext *context) {
    // Lines of a job given up after a failure are not this job's.
    line_.clear();
    lineAt_ = 0;
    column_ = 0;
    blocks_ = ux::blocksAvailable();
    return flatStart(context);
}

std::uint32_t ColumnsFormatter::processRecord(std::uint16_t endingLevels,
                                              std::uint32_t lastRecord) {
    line_.truncate(lineAt_);
    lineBlank_ = true;
    column_ = 0;
    if (std::uint32_t rc = flatRecord(endingLevels, lastRecord))
        return failed(rc);
    // A line without a real value is dropped whole, line end included.
    if (!lineBlank_)
        lineAt_ = line_.size();
    line_.truncate(lineAt_);
    column_ = 0;
    return lineAt_ >= kOutputBlock ? writeKeptLines() : UX_OK;
}

std::uint32_t ColumnsFormatter::endJob() {
    // The closing areas, then the rest of the kept lines.
    return flatEndThenWrite([this] { return writeKeptLines(); },
                            [this] {
                                line_.clear();
                                lineAt_ = 0;
                            });
}

std::uint32_t ColumnsFormatter::writeKeptLines() {
    const std::size_t n = lineAt_;
    line_.clear();
    lineAt_ = 0;
    column_ = 0;
    if (n == 0)
        return UX_OK;
    const std::uint32_t rc = writeBytes(line_.data(), n);
    if (rc) {
        char caption[256], text[256];
        startup_.loadText(kErrorCaption, caption, sizeof caption);
        startup_.loadText(kWriteBlanks, text, sizeof text);
        ux::platform::messageBox(nullptr, text, caption, UXHOST_MB_OK | UXHOST_MB_ICONSTOP);
    }
    return rc;
}

std::uint32_t ColumnsFormatter::failed(std::uint32_t rc) {
    // The engine may give the job up after a failed call: the lines kept
    // before it reach the engine now, as they would have without the
    // gathering. The failure stays the call's result.
    if (job_)
        writeKeptLines();
    return rc;
}

std::uint32_t ColumnsFormatter::endRow() {
    // The record's line always ends with CR LF, in grid mode too: after the
    // grid rows, which end their own lines, the closing areas' values make
    // the record's last line, which ends like every other line also when it
    // holds nothing.
    line_.append("\r\n", 2);
    column_ = 0;
    return UX_OK;
}

// The value writing runs for every value: its steps are inlined into the
// loops that call them.

UX_HOT_INLINE std::uint32_t ColumnsFormatter::characterWidth(FontMetrics *font, int &width) {
    if (font->avg_char_width == 0) {
        int measured = 0;
        // A width that does not fit the 16-bit field would be stored as
        // something else (0, then divided by): a failed measurement.
        if (!ux::platform::averageCharWidth(job_->device_context, font->font, measured) ||
            measured <= 0 || measured > 0xFFFF) {
            widthError_ = true;
            return kMeasureFailed;
        }
        font->avg_char_width = static_cast<std::uint16_t>(measured);
    }
    width = font->avg_char_width;
    return UX_OK;
}

UX_HOT_INLINE std::uint32_t ColumnsFormatter::writeInColumn(FieldItem *item,
                                                            const ux::ValuePieces &text) {
    int average = 0;
    if (std::uint32_t rc = characterWidth(item->font, average))
        return rc;
    // The characters of the column (the last width's answer kept: a line's
    // columns are mostly of one width and font).
    if (item->width != lastWidth_ || average != lastAverage_) {
        lastWidth_ = item->width;
        lastAverage_ = average;
        lastColumns_ = item->width / static_cast<unsigned>(average);
    }
    const std::size_t c = lastColumns_;
    const std::uint16_t kind = item->descriptor->kind;
    // A number wider than its column fills it with '#'; a text is cut.
    const bool hashes = text.total > c && ux::isNumberKind(kind);
    const std::size_t n = text.total > c ? c : text.total;
    const std::size_t padding = c - n;
    std::uint16_t alignment = item->style->alignment;
    if (alignment == UX_ALIGN_DEFAULT)
        alignment = ux::isNumberKind(kind) ? UX_ALIGN_RIGHT : UX_ALIGN_LEFT;
    std::size_t before = 0;
    switch (alignment) {
    case UX_ALIGN_LEFT:
        break;
    case UX_ALIGN_CENTRE:
        before = padding / 2;
        break;
    case UX_ALIGN_RIGHT:
        before = padding;
        break;
    default:
        line_.append(c, ' '); // the column stays in its place
        column_ += static_cast<std::uint32_t>(c);
        return UX_OK;
    }
    // The column's characters straight into the line: the padding around the
    // value (a line break inside it would split the record line: a space).
    if (c == 0)
        return UX_OK; // (a column of no characters; the line may hold no memory yet)
    // The column is filled with spaces a word at a time (up to three
    // characters past it, in room reserved but not counted), then the value
    // goes over them at its place: no loop whose length varies with the value.
    char *const start = line_.reserve(c + 3);
    const std::uint32_t spaces = 0x20202020u;
    for (std::size_t i = 0; i < c; i += 4)
        std::memcpy(start + i, &spaces, 4);
    char *out = start + before;
    if (hashes) {
        std::memset(out, '#', n);
    } else {
        std::size_t left = n;
        for (std::size_t k = 0; k < text.count && left != 0; ++k) {
            const std::size_t m = text.length[k] < left ? text.length[k] : left;
            ux::copyWithoutBreaks(out, text.piece[k], m);
            out += m;
            left -= m;
        }
    }
    line_.commit(c);
    column_ += static_cast<std::uint32_t>(c);
    return UX_OK;
}

UX_HOT_INLINE std::uint32_t ColumnsFormatter::placeValue(FieldItem *item, const ValueText *value,
                                                         std::uint32_t repeated) {
    ux::ValuePieces text;
    valuePieces(value, item->descriptor->kind, text);
    if (std::uint32_t rc = writeInColumn(item, text))
        return rc;
    bool zero = false;
    if (std::uint32_t rc = zeroTest(item, zero))
        return rc;
    // Once the line holds a real value, no later value changes that: only
    // until then is a value looked at for blanks.
    if (lineBlank_ && !zero && !suppressedRepeat(item, repeated) && !text.blank())
        lineBlank_ = false;
    return UX_OK;
}

std::uint32_t ColumnsFormatter::placeValueApart(FieldItem *item, const ValueText *value,
                                                std::uint32_t repeated) {
    return placeValue(item, value, repeated);
}

UX_HOT_INLINE std::uint32_t ColumnsFormatter::exportFieldItem(FieldItem *item) {
    if (std::uint32_t rc = validateField(item))
        return rc;
    if (item->hidden || item->descriptor->field_class == 3)
        return UX_OK;
    ValueText *value = nullptr;
    std::uint32_t repeated = 0;
    if (std::uint32_t rc = fetchValue(item, &value, &repeated))
        return rc;
    return placeValue(item, value, repeated);
}

std::uint32_t ColumnsFormatter::exportLine(LayoutArea *, LayoutLine *line) {
#if UX_BLOCKS
    if (blocks_)
        return exportLineBlocks(line);
#endif
    for (std::uint16_t f = 0; f < line->field_count; ++f)
        if (std::uint32_t rc = exportFieldItem(line->fields[f]))
            return rc;
    return UX_OK;
}

#if UX_BLOCKS
UX_BLOCKS_TARGET std::uint32_t ColumnsFormatter::exportLineBlocks(LayoutLine *line) {
    namespace block = ux::block;
    for (std::uint16_t f = 0; f < line->field_count; ++f) {
        FieldItem *item = line->fields[f];
        if (std::uint32_t rc = validateField(item))
            return rc;
        if (item->hidden || item->descriptor->field_class == 3)
            continue;
        ValueText *value = nullptr;
        std::uint32_t repeated = 0;
        if (std::uint32_t rc = fetchValue(item, &value, &repeated))
            return rc;
        // A value of fewer than 16 characters, in a font already measured,
        // aligned as the format knows and not a number wider than its
        // column: placed as a block. Everything else the general way.
        const std::uint16_t kind = item->descriptor->kind;
        const bool number = ux::isNumberKind(kind);
        const unsigned average = item->font->avg_char_width;
        __m128i v;
        unsigned n = 0;
        if (average == 0 || !block::valueText(value, ux::isTextKind(kind), v, n)) {
            if (std::uint32_t rc = placeValueApart(item, value, repeated))
                return rc;
            continue;
        }
        if (item->width != lastWidth_ || static_cast<int>(average) != lastAverage_) {
            lastWidth_ = item->width;
            lastAverage_ = static_cast<int>(average);
            lastColumns_ = item->width / average;
        }
        const std::size_t c = lastColumns_;
        std::uint16_t alignment = item->style->alignment;
        if (alignment == UX_ALIGN_DEFAULT)
            alignment = number ? UX_ALIGN_RIGHT : UX_ALIGN_LEFT;
        if (c == 0 || (number && n > c) ||
            (alignment != UX_ALIGN_LEFT && alignment != UX_ALIGN_CENTRE &&
             alignment != UX_ALIGN_RIGHT)) {
            if (std::uint32_t rc = placeValueApart(item, value, repeated))
                return rc;
            continue;
        }
        const std::size_t m = n < c ? n : c;
        const std::size_t padding = c - m;
        const std::size_t before = alignment == UX_ALIGN_LEFT     ? 0
                                   : alignment == UX_ALIGN_CENTRE ? padding / 2
                                                                  : padding;
        // The column: spaces where the value does not go (a block at a time,
        // up to 15 characters past it in room reserved but not counted),
        // then the value's block at its place, its line breaks and what lies
        // past it made spaces.
        char *const start = line_.reserve(c + 16);
        if (before != 0 || c > 16) {
            const __m128i spaces = _mm_set1_epi8(' ');
            for (std::size_t i = 0; i < c; i += 16)
                block::store(start + i, spaces);
        }
        block::store(start + before, block::keepFirst(block::breaksAsSpaces(v), m, ' '));
        line_.commit(c);
        column_ += static_cast<std::uint32_t>(c);
        bool zero = false;
        if (std::uint32_t rc = zeroTest(item, zero))
            return rc;
        if (lineBlank_ && !zero && !suppressedRepeat(item, repeated) && block::holdsNonBlank(v, n))
            lineBlank_ = false;
    }
    return UX_OK;
}
#endif

std::uint32_t ColumnsFormatter::exportGridRow(LayoutArea *, GridRow *row, std::uint16_t columns) {
    column_ = 0;
    for (std::uint16_t c = 0; c < columns; ++c) {
        GridCell *cell = row->cells[c];
        if (!cell)
            continue; // takes no column
        FieldItem *item = cell->item;
        if (std::uint32_t rc = validateField(item))
            return rc;
        if (item->hidden || item->descriptor->field_class == 3)
            continue;
        ValueText *value = nullptr;
        if (std::uint32_t rc = formatCell(item, cell->raw, &value))
            return rc;
        ux::ValuePieces text;
        valuePieces(value, item->descriptor->kind, text);
        if (!text.blank())
            lineBlank_ = false;
        if (std::uint32_t rc = writeInColumn(item, text))
            return rc;
    }
    line_.append("\r\n", 2);
    column_ = 0;
    return UX_OK;
}

} // namespace fmtcolumns
