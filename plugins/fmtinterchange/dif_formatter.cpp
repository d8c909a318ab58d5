// dif_formatter.cpp - the DIF header, tuples and cells (see dif_formatter.h).
#include "fmtinterchange/dif_formatter.h"

#include <cstdio>
#include <cstring>

#include "core/line_breaks.h"

namespace fmtinterchange {

namespace {

// Layout units per DIF column.
constexpr int kUnitsPerColumn = 900;
// Characters reserved for each count in the header.
constexpr std::int32_t kCountField = 10;

const char kHeaderStart[] = "TABLE\r\n0,1\r\n\"REPORT\"\r\nVECTORS\r\n0,";
const char kHeaderMiddle[] = "\r\n\"\"\r\nTUPLES\r\n0,";
const char kHeaderEnd[] = "\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n";
const char kBot[] = "-1,0\r\nBOT\r\n";
const char kEod[] = "-1,0\r\nEOD\r\n";

} // namespace

DifFormatter::DifFormatter(void *parent, ReportLayout *layout, std::uint32_t formatIndex)
    : OptionsFormatter(parent, layout, formatIndex, startup(), 0) {}

std::uint32_t DifFormatter::applyOptions(const void *blob) {
    return blob ? applyNumberDateBlob(blob) : numberDateDialog();
}

// ---------------------------------------------------------------------------
// The walk
// ---------------------------------------------------------------------------

std::uint32_t DifFormatter::startJob(JobContext *context) {
    if (std::uint32_t rc = readLocale())
        return rc;
    const NumberFormatRecord &locale = ux::localeFormats().number;
    localeNumbers_.prepare(locale.thousands_separator, locale.decimal_separator);
    job_ = context;
    currentLevel_ = 0;
    records_ = 0;
    tuples_ = 0;
    gridRows_ = gridColumns_ = 0;
    // Cells of a job given up after a failure are not this job's.
    cells_.clear();
    blocks_ = ux::blocksAvailable();
    lineAt_ = 0;
    if (std::uint32_t rc = classifyAreas())
        return rc;
    if (std::uint32_t rc = writeText(kHeaderStart))
        return rc;
    if (std::uint32_t rc = skipCountField(vectorsAt_))
        return rc;
    if (std::uint32_t rc = writeText(kHeaderMiddle))
        return rc;
    if (std::uint32_t rc = skipCountField(tuplesAt_))
        return rc;
    if (std::uint32_t rc = writeText(kHeaderEnd))
        return rc;
    std::uint32_t rc = beginTuple();
    if (rc == UX_OK)
        rc = exportShownThenTuple(opening0_);
    if (rc == UX_OK)
        rc = exportShownThenTuple(opening1_);
    return rc == UX_OK ? UX_OK : failed(rc);
}

std::uint32_t DifFormatter::processRecord(std::uint16_t endingLevels, std::uint32_t) {
    if (!classified() || !job_ || endingLevels > levels_)
        return UX_EINVALID;
    const std::uint32_t rc = walkRecord(endingLevels);
    return rc == UX_OK ? UX_OK : failed(rc);
}

std::uint32_t DifFormatter::walkRecord(std::uint16_t endingLevels) {
    ++records_;
    while (currentLevel_ < levels_) {
        ++currentLevel_;
        if (std::uint32_t rc = exportShownThenTuple(groups_[currentLevel_].header))
            return rc;
    }
    if (std::uint32_t rc = exportArea(details_, 1))
        return rc;
    for (std::uint16_t i = 0; i < endingLevels; ++i) {
        if (std::uint32_t rc = exportShownThenTuple(groups_[currentLevel_].footer))
            return rc;
        --currentLevel_;
    }
    return UX_OK;
}

std::uint32_t DifFormatter::failed(std::uint32_t rc) {
    // The engine may give the job up after a failed call: the tuples
    // finished before it reach the engine now, as they would have without
    // the gathering. The failure stays the call's result.
    cells_.truncate(lineAt_);
    if (job_)
        writeGathered();
    return rc;
}

std::uint32_t DifFormatter::endJob() {
    std::uint32_t rc = classified() && job_ ? UX_OK : UX_EINVALID;
    if (rc == UX_OK)
        rc = beginTuple();
    if (rc == UX_OK)
        rc = exportShownThenTuple(closing5_);
    if (rc == UX_OK && closing6_->style->shown)
        rc = exportArea(closing6_, 1);
    if (rc == UX_OK && closing7_ && closing7_->style->shown) {
        rc = beginTuple();
        if (rc == UX_OK)
            rc = exportArea(closing7_, 1);
    }
    if (rc == UX_OK) {
        // The tuples gathered so far and EOD, before moving back to the counts.
        cells_.append(kEod, sizeof kEod - 1);
        lineAt_ = cells_.size();
        rc = writeGathered();
    }
    if (rc == UX_OK && gridMode() && job_->get_grid) {
        // The counts of the grid the details area shows.
        ValueGrid *grid = nullptr;
        rc = job_->get_grid(job_->engine, &grid);
        if (rc == UX_OK && grid) {
            gridRows_ = grid->row_count;
            gridColumns_ = grid->column_count;
        }
    }
    if (rc == UX_OK)
        rc = writeCount(vectorsAt_, fieldCount());
    if (rc == UX_OK)
        rc = writeCount(tuplesAt_, gridMode() ? gridRows_ : tuples_);
    else if (job_)
        failed(rc);
    job_ = nullptr;
    forgetAreas();
    return rc;
}

std::uint32_t DifFormatter::exportShownThenTuple(LayoutArea *area) {
    if (!area || area->style->shown == 0)
        return UX_OK;
    if (std::uint32_t rc = exportArea(area, 1))
        return rc;
    return beginTuple();
}

std::uint32_t DifFormatter::beginTuple() {
    ++tuples_;
    cells_.append(kBot, sizeof kBot - 1);
    return flush();
}

std::uint32_t DifFormatter::flush() {
    lineAt_ = cells_.size();
    return lineAt_ >= kOutputBlock ? writeGathered() : UX_OK;
}

std::uint32_t DifFormatter::writeGathered() {
    const std::size_t n = lineAt_;
    cells_.clear();
    lineAt_ = 0;
    return writeBytes(cells_.data(), n);
}

std::uint32_t DifFormatter::skipCountField(std::uint32_t &position) {
    if (std::uint32_t rc = notePosition(position))
        return rc;
    std::uint32_t reached = 0;
    return job_->seek_output(job_->engine, 0, UX_SEEK_FROM_CURRENT, kCountField, &reached);
}

std::uint32_t DifFormatter::writeCount(std::uint32_t position, std::uint32_t count) {
    if (std::uint32_t rc = returnToPosition(position))
        return rc;
    char text[32];
    std::snprintf(text, sizeof text, "%-10u", static_cast<unsigned>(count));
    return writeBytes(text, kCountField);
}

std::uint32_t DifFormatter::fieldCount(const LayoutArea *area) {
    if (!area || area->style->shown == 0 || !area->lines)
        return 0;
    std::uint32_t count = 0;
    for (std::uint16_t l = 0; l < area->line_count; ++l) {
        const LayoutLine *line = area->lines[l];
        if (!line)
            break;
        for (std::uint16_t f = 0; line->fields && f < line->field_count; ++f) {
            const FieldItem *item = line->fields[f];
            if (!item)
                break;
            if (!item->hidden)
                ++count;
        }
    }
    return count;
}

std::uint32_t DifFormatter::fieldCount() const {
    std::uint32_t count = fieldCount(opening1_) + fieldCount(closing5_) + fieldCount(closing6_);
    if (gridMode())
        count += details_->style->shown ? gridColumns_ : 0;
    else
        count += fieldCount(details_);
    for (std::uint16_t level = 1; level <= levels_; ++level)
        count += fieldCount(groups_[level].header) + fieldCount(groups_[level].footer);
    return count;
}

// ---------------------------------------------------------------------------
// Lines and cells
// ---------------------------------------------------------------------------

std::uint32_t DifFormatter::exportAreaContents(LayoutArea *area) {
    if (gridMode() && area == details_ && job_->get_grid) {
        ValueGrid *grid = nullptr;
        if (std::uint32_t rc = job_->get_grid(job_->engine, &grid))
            return rc;
        if (grid) {
            gridRows_ = grid->row_count;
            gridColumns_ = grid->column_count;
        }
    }
    return Formatter::exportAreaContents(area);
}

UX_HOT_INLINE std::uint32_t DifFormatter::exportFieldItem(FieldItem *item) {
    if (item && item->hidden)
        return UX_OK;
    if (std::uint32_t rc = validateField(item))
        return rc;
    bool zero = false;
    if (std::uint32_t rc = zeroTest(item, zero))
        return rc;
    if (zero) {
        emptyCell();
        ++column_;
        return UX_OK;
    }
    const std::uint16_t kind = item->descriptor->kind;
    ValueText *value = nullptr;
    const void *raw = nullptr;
    std::uint32_t repeated = 0;
    // A boolean is asked for as raw value and formatted by the engine with no
    // format record, as the engine expects; the cell is written from the raw
    // value, and an error of either call ends the job.
    const std::uint32_t rc = kind == UX_KIND_BOOLEAN
                                 ? fetchFormattedRaw(item, nullptr, &raw, &value, &repeated)
                                 : fetchValue(item, &value, &repeated);
    if (rc)
        return rc;
    if (suppressedRepeat(item, repeated)) {
        emptyCell();
        ++column_;
        return UX_OK;
    }
    moveToColumn(item->position);
    if (kind == UX_KIND_BOOLEAN) {
        booleanCell(raw);
        tupleBlank_ = false;
    } else {
        valueCell(kind, value);
    }
    ++column_;
    return UX_OK;
}

std::uint32_t DifFormatter::exportFieldItemApart(FieldItem *item) {
    return exportFieldItem(item);
}

UX_HOT_INLINE void DifFormatter::valueCell(std::uint16_t kind, const ValueText *value) {
    if (kind == UX_KIND_DATE || ux::isTextKind(kind)) {
        const char *text = value && value->text ? value->text : "";
        const std::size_t n = ux::textLength(text);
        stringCell(text, n);
        // Once the tuple holds a value that is not blank, no later value
        // changes that: only until then is a value looked at for blanks.
        if (tupleBlank_ && !isBlank(text, n))
            tupleBlank_ = false;
    } else {
        // The value's pieces, read where they are (not joined first).
        ux::ValuePieces pieces;
        valuePieces(value, kind, pieces);
        numberCell(pieces, kind);
    }
}

void DifFormatter::valueCellApart(std::uint16_t kind, const ValueText *value) {
    valueCell(kind, value);
}

#if UX_BLOCKS
UX_BLOCKS_INLINE void DifFormatter::stringCell(const __m128i &v, unsigned n) {
    // The cell's lines and the value's block behind them (its line breaks
    // made spaces); the closing quote goes over what lies past the value.
    char *const start = cells_.reserve(n + 9 + 16);
    std::memcpy(start, "1,0\r\n\"", 6);
    ux::block::store(start + 6, ux::block::breaksAsSpaces(v));
    std::memcpy(start + 6 + n, "\"\r\n", 3);
    cells_.commit(n + 9);
    if (tupleBlank_ && ux::block::holdsNonBlank(v, n))
        tupleBlank_ = false;
}

UX_BLOCKS_TARGET std::uint32_t DifFormatter::exportFieldsBlocks(LayoutLine *line) {
    namespace block = ux::block;
    for (std::uint16_t f = 0; f < line->field_count; ++f) {
        FieldItem *item = line->fields[f];
        if (item && item->hidden)
            continue;
        if (std::uint32_t rc = validateField(item))
            return rc;
        const std::uint16_t kind = item->descriptor->kind;
        if (kind == UX_KIND_BOOLEAN) {
            if (std::uint32_t rc = exportFieldItemApart(item))
                return rc;
            continue;
        }
        bool zero = false;
        if (std::uint32_t rc = zeroTest(item, zero))
            return rc;
        ValueText *value = nullptr;
        std::uint32_t repeated = 0;
        if (!zero) {
            if (std::uint32_t rc = fetchValue(item, &value, &repeated))
                return rc;
        }
        if (zero || suppressedRepeat(item, repeated)) {
            emptyCell();
            ++column_;
            continue;
        }
        moveToColumn(item->position);
        // A value of fewer than 16 characters: its cell from one block (a
        // number's characters classified at once); else the general way.
        const bool textual = kind == UX_KIND_DATE || ux::isTextKind(kind);
        __m128i v;
        unsigned n = 0;
        if (!block::valueText(value, textual, v, n)) {
            valueCellApart(kind, value);
        } else if (textual || kind > UX_KIND_TEXT_B) {
            stringCell(v, n);
        } else if (n == 0) {
            emptyCell(); // keeps the column of every later cell
        } else {
            const NumberReader &reader = formatsRawValue(kind) ? localeNumbers_ : reportNumbers_;
            const unsigned all = (1u << n) - 1;
            const __m128i t = _mm_sub_epi8(v, _mm_set1_epi8('0'));
            const auto digits = static_cast<unsigned>(_mm_movemask_epi8(
                                    _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(9)), t))) &
                                all;
            const unsigned points = block::lanesOf(v, '.') & all;
            const unsigned minus = block::lanesOf(v, '-') & all;
            const unsigned read = digits | points | minus | block::lanesOf(v, '(') |
                                  block::lanesOf(v, ')') | block::lanesOf(v, ' ') |
                                  block::lanesOf(v, reader.thousands()) |
                                  block::lanesOf(v, reader.decimal());
            if ((read & all) != all) {
                // A character no plain number holds: the text as it is.
                stringCell(v, n);
            } else if (reader.digitsReadAsWritten() && digits != 0 &&
                       (digits | points | (minus & 1u)) == all && (points & (points - 1)) == 0) {
                // Digits with at most one point, after an optional minus:
                // the number is the text.
                tupleBlank_ = false;
                char *const start = cells_.reserve(n + 7 + 16);
                std::memcpy(start, "0,", 2);
                block::store(start + 2, v);
                std::memcpy(start + 2 + n, "\r\nV\r\n", 5);
                cells_.commit(n + 7);
            } else {
                valueCellApart(kind, value);
            }
        }
        ++column_;
    }
    return UX_OK;
}
#endif

std::uint32_t DifFormatter::exportLine(LayoutArea *area, LayoutLine *line) {
    cells_.truncate(lineAt_);
    column_ = 0;
    tupleBlank_ = true;
    std::uint32_t rc = UX_OK;
    if (line->text_count == 0) {
        // Field items only: in their order, without the merge by position.
#if UX_BLOCKS
        if (blocks_)
            rc = exportFieldsBlocks(line);
        else
#endif
            for (std::uint16_t f = 0; f < line->field_count && rc == UX_OK; ++f)
                rc = exportFieldItem(line->fields[f]);
    } else {
        rc = exportLineItems(line);
    }
    if (rc != UX_OK) {
        cells_.truncate(lineAt_);
        return rc;
    }
    if (tupleBlank_ && area->style->drop_blank_lines != 0) {
        cells_.truncate(lineAt_); // the line leaves no cells and no tuple
        return UX_OK;
    }
    if (std::uint32_t rc = flush())
        return rc;
    return beginTuple();
}

std::uint32_t DifFormatter::exportGridRow(LayoutArea *, GridRow *row, std::uint16_t columns) {
    if (std::uint32_t rc = beginTuple())
        return rc;
    for (std::uint16_t c = 0; c < columns; ++c) {
        GridCell *cell = row->cells[c];
        if (!cell) {
            emptyCell();
            continue;
        }
        FieldItem *item = cell->item;
        if (std::uint32_t rc = validateField(item))
            return rc;
        if (item->hidden) {
            emptyCell();
            continue;
        }
        const std::uint16_t kind = item->descriptor->kind;
        if (kind == UX_KIND_BOOLEAN) {
            booleanCell(cell->raw);
            continue;
        }
        ValueText *value = nullptr;
        if (std::uint32_t rc = formatCell(item, cell->raw, &value))
            return rc;
        if (ux::isTextKind(kind) || kind == UX_KIND_DATE) {
            stringCell(value && value->text ? value->text : "");
            continue;
        }
        std::string text;
        valueText(value, kind, text);
        if (ux::isNumberKind(kind) && item->style->suppress_zero_or_grow != 0 && !text.empty() &&
            text.find_first_not_of("0.") == std::string::npos) {
            emptyCell();
            continue;
        }
        numberCell(text.data(), text.size(), kind);
    }
    return flush();
}

std::uint32_t DifFormatter::exportTextItem(TextItem *item) {
    if (!item->text || std::strcmp(item->text, "\t") == 0 ||
        item->text[std::strspn(item->text, " ")] == 0)
        return UX_OK;
    moveToColumn(item->position);
    stringCell(item->text);
    ++column_;
    return UX_OK;
}

UX_HOT_INLINE void DifFormatter::moveToColumn(std::int16_t position) {
    const int target = position / kUnitsPerColumn;
    while (column_ < target) {
        emptyCell();
        ++column_;
    }
}

UX_HOT_INLINE void DifFormatter::emptyCell() {
    static const char kEmpty[] = "1,0\r\n\"\"\r\n";
    cells_.append(kEmpty, sizeof kEmpty - 1);
}

void DifFormatter::stringCell(const char *text) {
    stringCell(text, std::strlen(text));
}

UX_HOT_INLINE void DifFormatter::stringCell(const char *text, std::size_t n) {
    char *const start = cells_.reserve(n + 9);
    std::memcpy(start, "1,0\r\n\"", 6);
    // A line break would end the cell's second line early, and every later
    // line of the file would be read out of step: written as a space.
    char *o = start + 6;
    ux::copyWithoutBreaks(o, text, n);
    std::memcpy(o + n, "\"\r\n", 3);
    cells_.commit(n + 9);
}

void DifFormatter::numberCell(const char *text, std::size_t n, std::uint16_t kind) {
    ux::ValuePieces pieces;
    pieces.piece[0] = text;
    pieces.length[0] = n;
    pieces.count = 1;
    pieces.total = n;
    numberCell(pieces, kind);
}

UX_HOT_INLINE void DifFormatter::numberCell(const ux::ValuePieces &pieces, std::uint16_t kind) {
    const std::size_t n = pieces.total;
    if (n == 0) {
        emptyCell(); // keeps the column of every later cell
        return;
    }
    // The locale's separators say how to read a text made with the locale
    // record; a text in the report's own form is taken only when it already
    // is a plain number (its separators are the report's business).
    const NumberReader &reader = formatsRawValue(kind) ? localeNumbers_ : reportNumbers_;
    // The number is built straight into the cell, behind "0,"; the room is
    // that of the string cell too (n + 9).
    char *const start = cells_.reserve(n + 2 + 2 + 5);
    std::string_view number;
    if (kind > UX_KIND_TEXT_B ||
        !reader.read(pieces.piece, pieces.length, pieces.count, start + 2, number)) {
        std::memcpy(start, "1,0\r\n\"", 6);
        char *o = start + 6;
        for (std::size_t k = 0; k < pieces.count; ++k) {
            ux::copyWithoutBreaks(o, pieces.piece[k], pieces.length[k]);
            o += pieces.length[k];
        }
        std::memcpy(o, "\"\r\n", 3);
        cells_.commit(n + 9);
        if (tupleBlank_ && !pieces.blank())
            tupleBlank_ = false;
        return;
    }
    tupleBlank_ = false; // a number holds a digit
    char *o = start;
    *o++ = '0';
    *o++ = ',';
    // Moved forward by a character or two, in place (a few characters: no
    // library call).
    const char *from = number.data();
    for (std::size_t i = 0, m = number.size(); i < m; ++i)
        o[i] = from[i];
    o += number.size();
    std::memcpy(o, "\r\nV\r\n", 5);
    cells_.commit(static_cast<std::size_t>(o + 5 - start));
}

void DifFormatter::booleanCell(const void *raw) {
    if (!raw) {
        emptyCell();
        return;
    }
    std::uint32_t v = 0;
    std::memcpy(&v, raw, sizeof v);
    if (v != 0)
        cells_.append("0,1\r\nTRUE\r\n", 11);
    else
        cells_.append("0,0\r\nFALSE\r\n", 12);
}

bool DifFormatter::isBlank(const char *text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != ' ' && c >= 32 && c != 127)
            return false;
    }
    return true;
}

} // namespace fmtinterchange
