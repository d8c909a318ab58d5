// engine.cpp - callbacks, value formatting, output, plug-in loading and the
// export driver of the stand-in report engine.
#include "host/engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <unordered_map>

#include "host/library.h"
#include "host/scripted_host.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef UX_MODULE_DIR
#define UX_MODULE_DIR "."
#endif

namespace uxhost {

namespace {

enum { kPrefix, kLead, kText, kTrail, kSuffix };

template <class T> T readRaw(const void *raw) {
    T v;
    std::memcpy(&v, raw, sizeof v);
    return v;
}

// The longest fixed-point text of a double: 309 digits before the point, 15
// after it, the point.
constexpr std::size_t kFixedMax = 330;

// Digits of a magnitude with `decimals` decimals, rounded half away from zero,
// into `out` (the same text as printf's "%.*f" of the rounded magnitude).
std::size_t fixed(double magnitude, int decimals, char *out) {
    double scale = 1; // 10^decimals, exact up to 10^22
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const double units = std::round(magnitude * scale);
    if (units < 4503599627370496.0) { // 2^52
        // units / scale is within a relative 2^-53 of the exact quotient, so
        // shown with `decimals` decimals it is `units` again: its digits with
        // the point put in, without a floating-point conversion.
        char digits[24];
        const auto whole = static_cast<std::uint64_t>(units);
        char *end = whole <= UINT32_MAX ? std::to_chars(digits, digits + sizeof digits,
                                                        static_cast<std::uint32_t>(whole))
                                              .ptr
                                        : std::to_chars(digits, digits + sizeof digits, whole).ptr;
        auto n = static_cast<int>(end - digits);
        char *o = out;
        if (n <= decimals) { // "0." and the leading zeros of the decimals
            *o++ = '0';
            if (decimals > 0)
                *o++ = '.';
            for (int i = n; i < decimals; ++i)
                *o++ = '0';
            std::memcpy(o, digits, static_cast<std::size_t>(n));
            return static_cast<std::size_t>(o + n - out);
        }
        std::memcpy(o, digits, static_cast<std::size_t>(n - decimals));
        o += n - decimals;
        if (decimals > 0) {
            *o++ = '.';
            std::memcpy(o, end - decimals, static_cast<std::size_t>(decimals));
            o += decimals;
        }
        return static_cast<std::size_t>(o - out);
    }
    const double rounded = units / scale;
    const auto result =
        std::to_chars(out, out + kFixedMax, rounded, std::chars_format::fixed, decimals);
    return static_cast<std::size_t>(result.ptr - out);
}

// The decimal digits of `v`, 32-bit arithmetic where it fits (64-bit
// division is a library call on a 32-bit machine).
char *digitsOf(char *first, char *last, unsigned long long v) {
    if (v <= UINT32_MAX)
        return std::to_chars(first, last, static_cast<std::uint32_t>(v)).ptr;
    return std::to_chars(first, last, v).ptr;
}

// `digits` with `separator` between groups of three from the right (none
// when the separator is 0), appended to `out`.
void appendGrouped(std::string &out, const char *digits, std::size_t n, char separator) {
    if (!separator || n <= 3) {
        out.append(digits, n);
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + n + (n - 1) / 3);
    char *o = out.data() + at;
    for (std::size_t i = 0; i < n; ++i) {
        if (i != 0 && (n - i) % 3 == 0)
            *o++ = separator;
        *o++ = digits[i];
    }
}

// printf's "%0*d": the sign, then the magnitude's digits padded with zeros to
// `width` characters in all.
void appendPadded(std::string &out, long long v, int width) {
    char digits[24];
    const unsigned long long magnitude =
        v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    const auto end = digitsOf(digits, digits + sizeof digits, magnitude);
    const int n = static_cast<int>(end - digits) + (v < 0 ? 1 : 0);
    if (v < 0)
        out += '-';
    for (int i = n; i < width; ++i)
        out += '0';
    out.append(digits, end);
}

void appendMagnitude(std::string &out, long long v) {
    char digits[24];
    const unsigned long long magnitude =
        v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    out.append(digits, digitsOf(digits, digits + sizeof digits, magnitude));
}

void reportFormat(std::uint16_t kind, const void *raw, PieceTexts &out) {
    out.clear();
    if (!raw)
        return;
    switch (kind) {
    case UX_KIND_INT8_A:
    case UX_KIND_INT8_B:
    case UX_KIND_INT16_A:
    case UX_KIND_INT16_B:
    case UX_KIND_INT32_A:
    case UX_KIND_INT32_B: {
        const long long v = kind <= UX_KIND_INT8_B    ? readRaw<std::int8_t>(raw)
                            : kind <= UX_KIND_INT16_B ? readRaw<std::int16_t>(raw)
                                                      : readRaw<std::int32_t>(raw);
        if (v < 0)
            out.set(kLead) = "-";
        appendMagnitude(out.set(kText), v);
        break;
    }
    case UX_KIND_NUMBER:
    case UX_KIND_CURRENCY: {
        const double v = readRaw<double>(raw);
        if (v < 0)
            out.set(kLead) = "-";
        char digits[kFixedMax];
        const std::size_t n = fixed(std::fabs(v), 2, digits);
        std::string &text = out.set(kText);
        if (kind == UX_KIND_CURRENCY) {
            out.set(kPrefix) = "$";
            const char *dot = static_cast<const char *>(std::memchr(digits, '.', n));
            const std::size_t whole = dot ? static_cast<std::size_t>(dot - digits) : n;
            appendGrouped(text, digits, whole, ',');
            text.append(digits + whole, n - whole);
        } else {
            text.assign(digits, n);
        }
        break;
    }
    case UX_KIND_BOOLEAN:
        out.set(kText) = readRaw<std::uint32_t>(raw) ? "True" : "False";
        break;
    case UX_KIND_DATE: {
        const std::int32_t d = readRaw<std::int32_t>(raw);
        std::string &text = out.set(kText);
        appendPadded(text, d / 10000, 4);
        text += '-';
        appendPadded(text, d / 100 % 100, 2);
        text += '-';
        appendPadded(text, d % 100, 2);
        break;
    }
    default:
        out.set(kText) = static_cast<const char *>(raw);
        break;
    }
}

void numberFormat(std::uint16_t kind, const void *raw, const NumberFormatRecord &f,
                  PieceTexts &out) {
    out.clear();
    if (!raw)
        return;
    double v = 0;
    if (kind <= UX_KIND_INT8_B)
        v = readRaw<std::int8_t>(raw);
    else if (kind <= UX_KIND_INT16_B)
        v = readRaw<std::int16_t>(raw);
    else if (kind <= UX_KIND_INT32_B)
        v = readRaw<std::int32_t>(raw);
    else
        v = readRaw<double>(raw);
    // No decimal separator in the record (an empty sDecimal) still shows the
    // decimals, after a point, rather than rounding them away.
    const char point = f.decimal_separator ? f.decimal_separator : '.';
    const int decimals = std::min<int>(f.decimals, 15);
    char digits[kFixedMax];
    const std::size_t n = fixed(std::fabs(v), decimals, digits);
    bool nonZero = false;
    for (std::size_t i = 0; i < n && !nonZero; ++i)
        nonZero = digits[i] != '0' && digits[i] != '.';
    const bool negative = v < 0 && nonZero;
    const char *dot = static_cast<const char *>(std::memchr(digits, '.', n));
    std::size_t whole = dot ? static_cast<std::size_t>(dot - digits) : n;
    const std::size_t fractionAt = dot ? whole + 1 : n;
    const bool hasFraction = fractionAt < n;
    if (whole == 1 && digits[0] == '0' && hasFraction && !f.leading_zero)
        whole = 0;
    std::string &text = out.set(kText);
    appendGrouped(text, digits, whole, f.thousands_separator);
    if (hasFraction) {
        text += point;
        text.append(digits + fractionAt, n - fractionAt);
    }
    if (kind == UX_KIND_CURRENCY && f.currency_symbol && *f.currency_symbol) {
        const char *gap = f.symbol_spacing == 1 ? " " : "";
        if (f.symbol_first)
            out.set(kPrefix).append(f.currency_symbol).append(gap);
        else
            out.set(kSuffix).append(gap).append(f.currency_symbol);
    }
    if (negative) {
        switch (f.negative_style) {
        case 2:
            out.set(kTrail) = "-";
            break;
        case 3:
            out.set(kLead) = "(";
            out.set(kTrail) = ")";
            break;
        default:
            out.set(kLead) = "-";
            break;
        }
    }
}

void dateFormat(const void *raw, const DateFormatRecord &f, PieceTexts &out) {
    out.clear();
    if (!raw)
        return;
    const std::int32_t d = readRaw<std::int32_t>(raw);
    const int day = d % 100;
    const int month = d / 100 % 100;
    const int year = f.four_digit_year ? d / 10000 : d / 10000 % 100;
    const int dayWidth = f.day_leading_zero ? 2 : 1;
    const int monthWidth = f.month_leading_zero ? 2 : 1;
    const int yearWidth = f.four_digit_year ? 4 : 2;
    const char *s1 = f.separator1 ? f.separator1 : "";
    const char *s2 = f.separator2 ? f.separator2 : "";
    std::string &text = out.set(kText);
    switch (f.order) {
    case 1:
        appendPadded(text, day, dayWidth);
        text += s1;
        appendPadded(text, month, monthWidth);
        text += s2;
        appendPadded(text, year, yearWidth);
        break;
    case 2:
        appendPadded(text, month, monthWidth);
        text += s1;
        appendPadded(text, day, dayWidth);
        text += s2;
        appendPadded(text, year, yearWidth);
        break;
    default:
        appendPadded(text, year, yearWidth);
        text += s1;
        appendPadded(text, month, monthWidth);
        text += s2;
        appendPadded(text, day, dayWidth);
        break;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Engine
// ---------------------------------------------------------------------------

Engine::Engine(BuiltLayout &layout, std::vector<Record> records)
    : layout_(layout), records_(std::move(records)) {
    connect();
    prepareReadyValues();
    // Every area of every record is recorded: room for them from the start.
    // (Touched here, so that a job's first pass over them does not take
    // fresh pages from the kernel while it is timed.)
    events_.resize(records_.size() * (layout_.layout()->area_count + 1u) + 16);
    events_.clear();
    setRecord(0);
}

Engine::Engine(BuiltLayout &layout, RecordReader &reader) : layout_(layout), reader_(&reader) {
    connect();
    // The first record and the one after it (endingLevels and the last
    // record's flag look one record ahead).
    if (reader_->read(currentRecord_)) {
        available_ = 1;
        if (reader_->read(next_))
            available_ = 2;
    }
}

void Engine::connect() {
    context_.engine = this;
    context_.device_context = deviceContext();
    context_.begin_area = &Engine::beginArea;
    context_.end_area = &Engine::endArea;
    context_.get_report_value = &Engine::getReportValue;
    context_.get_raw_value = &Engine::getRawValue;
    context_.format_raw_value = &Engine::formatRawValue;
    context_.get_grid = &Engine::getGrid;
    context_.write_output = &Engine::writeOutput;
    context_.seek_output = &Engine::seekOutput;
}

void Engine::prepareReadyValues() {
    std::unordered_map<const Pieces *, std::uint32_t> index;
    std::vector<const Pieces *> distinct;
    std::size_t characters = 0;
    for (const Record &r : records_) {
        for (const Value &v : r) {
            if (!v.pieces)
                continue;
            readyWidth_ = std::max(readyWidth_, r.size());
            const auto [at, added] =
                index.emplace(v.pieces.get(), static_cast<std::uint32_t>(distinct.size()));
            if (added) {
                distinct.push_back(v.pieces.get());
                for (const auto &piece : *v.pieces)
                    characters += piece ? piece->size() + 1 : 0;
                readyRaw_.push_back(ReadyRaw{&v.source});
            } else if (ReadyRaw &raw = readyRaw_[at->second];
                       !raw.mixed && *raw.source != v.source) {
                raw.mixed = true;
            }
        }
    }
    if (distinct.empty())
        return;
    readyCharacters_.reset(new char[characters]);
    char *next = readyCharacters_.get();
    readyTexts_.resize(distinct.size());
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const char *texts[5] = {};
        for (std::size_t p = 0; p < 5; ++p) {
            const auto &piece = (*distinct[i])[p];
            if (!piece)
                continue;
            std::memcpy(next, piece->c_str(), piece->size() + 1);
            texts[p] = next;
            next += piece->size() + 1;
        }
        // The record is packed: its fields are assigned by name.
        ValueText &t = readyTexts_[i];
        t = ValueText{};
        t.prefix = texts[0];
        t.lead = texts[1];
        t.text = texts[2];
        t.trail = texts[3];
        t.suffix = texts[4];
    }
    readyIndex_.assign(records_.size() * readyWidth_, 0);
    for (std::size_t r = 0; r < records_.size(); ++r)
        for (std::size_t c = 0; c < records_[r].size(); ++c)
            if (const Pieces *pieces = records_[r][c].pieces.get()) {
                const std::optional<bool> repeat = records_[r][c].repeat;
                const std::uint32_t fixed = !repeat ? 0 : *repeat ? kRepeatTrue : kRepeatFalse;
                readyIndex_[r * readyWidth_ + c] = (index[pieces] + 1) | fixed;
            }
}

void Engine::setRecord(std::size_t index) {
    if (reader_ && index != current_) {
        if (index != current_ + 1 || index >= available_)
            throw std::logic_error("a streamed job visits its records in order");
        // The window moves on by one: the current record becomes the
        // previous one, the next the current one, and the next is read
        // into the storage of the previous one.
        std::swap(previous_, currentRecord_);
        std::swap(currentRecord_, next_);
        if (reader_->read(next_))
            ++available_;
    }
    current_ = index;
    callsInRecord_ = 0;
    readyRow_ = index < records_.size() && !readyIndex_.empty()
                    ? readyIndex_.data() + index * readyWidth_
                    : nullptr;
}

const Record *Engine::recordAt(std::size_t index) const {
    if (!reader_)
        return index < records_.size() ? &records_[index] : nullptr;
    if (index >= available_)
        return nullptr;
    if (index == current_)
        return &currentRecord_;
    if (index == current_ + 1)
        return &next_;
    if (index + 1 == current_)
        return &previous_;
    return nullptr;
}

std::uint16_t Engine::endingLevels(std::size_t index) const {
    const auto levels = layout_.spec().levels;
    if (!hasRecord(index + 1))
        return levels;
    const Record *here = recordAt(index);
    const Record *after = recordAt(index + 1);
    if (!here || !after)
        throw std::logic_error("a streamed job knows the group levels of its current record only");
    const auto &columns = layout_.spec().groupColumns;
    for (std::size_t l = 0; l < columns.size(); ++l) {
        const auto c = static_cast<std::size_t>(columns[l]);
        const Value *a = c < here->size() ? &(*here)[c] : nullptr;
        const Value *b = c < after->size() ? &(*after)[c] : nullptr;
        const bool same = (a && b) ? *a == *b : a == b;
        if (!same)
            return static_cast<std::uint16_t>(levels - l);
    }
    return 0;
}

int Engine::cacheColumn(const FieldItem *item, std::size_t slot) {
    ColumnCacheEntry &entry = columnCache_[slot];
    entry.item = item;
    entry.column = layout_.columnOf(item);
    return entry.column;
}

const Value *Engine::valueOf(int column, std::size_t record) const {
    const Record *r = column < 0 ? nullptr : recordAt(record);
    if (!r)
        return nullptr;
    return static_cast<std::size_t>(column) < r->size() ? &(*r)[static_cast<std::size_t>(column)]
                                                        : nullptr;
}

bool Engine::repeats(int column, const Value *v) const {
    if (v && v->repeat)
        return *v->repeat;
    if (current_ == 0)
        return false;
    const Value *previous = valueOf(column, current_ - 1);
    return v && previous && *v == *previous;
}

const void *Engine::rawOf(const FieldItem *item, int column, const Value *v) {
    if (!v)
        return nullptr;
    const auto c = static_cast<std::size_t>(column);
    if (raw_.size() <= c)
        raw_.resize(c + 1);
    RawSlot &slot = raw_[c];
    if (slot.record != current_) {
        const std::uint16_t kind = item->descriptor->kind;
        if (kind >= UX_KIND_TEXT_A) {
            // A text's raw value is its characters and a NUL: the source's own.
            slot.text = v->source.c_str();
            slot.none = false;
        } else {
            slot.text = nullptr;
            // The bytes depend on the kind and the source only: a column
            // whose value reads as the previous record's keeps its bytes.
            if (kind != slot.kind || v->source != slot.source) {
                slot.bytes = rawBytes(kind, v->source);
                slot.kind = kind;
                slot.source = v->source;
            }
            slot.none = slot.bytes.empty();
        }
        slot.record = current_;
    }
    if (slot.none)
        return nullptr;
    return slot.text ? slot.text : slot.bytes.data();
}

ValueText *Engine::point(const Pieces &pieces) {
    value_ = ValueText{};
    value_.prefix = pieces[0] ? pieces[0]->c_str() : nullptr;
    value_.lead = pieces[1] ? pieces[1]->c_str() : nullptr;
    value_.text = pieces[2] ? pieces[2]->c_str() : nullptr;
    value_.trail = pieces[3] ? pieces[3]->c_str() : nullptr;
    value_.suffix = pieces[4] ? pieces[4]->c_str() : nullptr;
    return &value_;
}

ValueText *Engine::publish(const PieceTexts &pieces) {
    // The record is packed: its fields are assigned by name, never through
    // pointers to them.
    value_ = ValueText{};
    const char *texts[5] = {};
    for (std::size_t i = 0; i < 5; ++i)
        if (pieces.present[i])
            texts[i] = pieces.text[i].c_str();
    value_.prefix = texts[0];
    value_.lead = texts[1];
    value_.text = texts[2];
    value_.trail = texts[3];
    value_.suffix = texts[4];
    return &value_;
}

void Engine::formatRaw(std::uint16_t kind, const void *raw, const void *record,
                       const FieldItem *item, Pieces &out) {
    PieceTexts texts;
    formatRaw(kind, raw, record, item, texts);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (texts.present[i])
            out[i] = std::move(texts.text[i]);
        else
            out[i].reset();
    }
}

void Engine::formatRaw(std::uint16_t kind, const void *raw, const void *record,
                       const FieldItem *item, PieceTexts &out) {
    if (record && record != item->style) {
        std::uint16_t size = 0;
        std::memcpy(&size, record, sizeof size);
        if (size == sizeof(NumberFormatRecord) && kind <= UX_KIND_CURRENCY) {
            numberFormat(kind, raw, *static_cast<const NumberFormatRecord *>(record), out);
            return;
        }
        if (size == sizeof(DateFormatRecord) && kind == UX_KIND_DATE) {
            dateFormat(raw, *static_cast<const DateFormatRecord *>(record), out);
            return;
        }
    }
    reportFormat(kind, raw, out);
}

std::uint32_t Engine::beginArea(void *engine, LayoutArea *area, std::uint32_t fresh) {
    Engine *e = self(engine);
    if (!e->reader_)
        e->events_.push_back({area->kind, fresh, e->output_.bytes.size()});
    ++e->openAreas_;
    return 0;
}

std::uint32_t Engine::endArea(void *engine) {
    Engine *e = self(engine);
    if (e->openAreas_)
        --e->openAreas_;
    return 0;
}

std::uint32_t Engine::getReportValue(void *engine, FieldItem *item, ValueText **value,
                                     std::uint32_t *repeated) {
    Engine *e = self(engine);
    ++e->reportValueCalls;
    if (e->failReportValue)
        return e->failReportValue;
    const int column = e->columnOf(item);
    const std::uint32_t ready = e->readyEntry(column);
    const std::uint32_t fixed = ready & (kRepeatTrue | kRepeatFalse);
    const Value *v = fixed ? nullptr : e->valueOf(column, e->current_);
    const bool repeats = fixed ? fixed == kRepeatTrue : e->repeats(column, v);
    *repeated = repeats || (e->repeatAfterFirstCall && e->callsInRecord_ > 0) ? 1 : 0;
    ++e->callsInRecord_;
    if (ready) {
        // The table's own record: a plug-in only reads what the engine hands
        // out (it stays valid as long as the records).
        *value = &e->readyTexts_[(ready & ~(kRepeatTrue | kRepeatFalse)) - 1];
        return 0;
    }
    if (v && v->pieces) {
        // Ready pieces live as long as the records: handed out as they are.
        *value = e->point(*v->pieces);
        return 0;
    }
    const std::uint16_t kind = item->descriptor->kind;
    const void *raw = e->rawOf(item, column, v);
    if (kind >= UX_KIND_TEXT_A && raw) {
        // A text is shown as it is: its raw value, the value's own source,
        // lives as long as the engine and is handed out without a copy.
        e->value_ = ValueText{};
        e->value_.text = static_cast<const char *>(raw);
        *value = &e->value_;
        return 0;
    }
    formatRaw(kind, raw, nullptr, item, e->valueTexts_);
    *value = e->publish(e->valueTexts_);
    return 0;
}

std::uint32_t Engine::getRawValue(void *engine, FieldItem *item, const void **raw,
                                  std::uint32_t *repeated) {
    Engine *e = self(engine);
    ++e->rawValueCalls;
    const int column = e->columnOf(item);
    // A ready value with its repeat flag fixed and one source: its raw value
    // from the table too (read from the source once per kind), not from the
    // record.
    const std::uint32_t ready = e->readyEntry(column);
    const std::uint32_t fixed = ready & (kRepeatTrue | kRepeatFalse);
    const std::uint16_t kind = item->descriptor->kind;
    if (fixed && kind < UX_KIND_TEXT_A) {
        ReadyRaw &r = e->readyRaw_[(ready & ~(kRepeatTrue | kRepeatFalse)) - 1];
        if (!r.mixed) {
            if (r.kind != kind) {
                const std::string bytes = rawBytes(kind, *r.source);
                r.none = bytes.empty();
                std::memcpy(r.bytes, bytes.data(), std::min(bytes.size(), sizeof r.bytes));
                r.kind = kind;
            }
            *repeated = fixed == kRepeatTrue ? 1 : 0;
            *raw = r.none ? nullptr : r.bytes;
            return 0;
        }
    }
    const Value *v = e->valueOf(column, e->current_);
    *repeated = e->repeats(column, v) ? 1 : 0;
    *raw = e->rawOf(item, column, v);
    return 0;
}

std::uint32_t Engine::formatRawValue(void *engine, FieldItem *item, const void *record,
                                     std::uint32_t, const void *raw, ValueText **value) {
    Engine *e = self(engine);
    ++e->formatRawCalls;
    formatRaw(item->descriptor->kind, raw, record, item, e->valueTexts_);
    *value = e->publish(e->valueTexts_);
    return 0;
}

std::uint32_t Engine::getGrid(void *engine, ValueGrid **grid) {
    *grid = self(engine)->layout_.grid();
    return 0;
}

std::uint32_t Engine::writeOutput(void *engine, std::uint32_t, std::uint16_t count,
                                  std::uint16_t *written, const char *bytes) {
    OutputStream &out = self(engine)->output_;
    ++out.writes;
    *written = 0;
    if (out.failOnWrite != 0 && out.writes == out.failOnWrite)
        return out.failCode;
    std::uint16_t n = count;
    if (out.acceptAtMost && *out.acceptAtMost < n)
        n = *out.acceptAtMost;
    if (out.discard && !out.file) {
        out.position += n;
        out.fileSize = std::max(out.fileSize, out.position);
        *written = n;
        return 0;
    }
    if (out.file) {
        // A streamed job: the stream's file is where its position says (a
        // write past the end leaves zeros between, as the bytes below).
        if (out.fileFailed || std::fwrite(bytes, 1, n, out.file) != n) {
            out.fileFailed = true;
            return UX_ESHORTWRITE;
        }
        out.position += n;
        out.fileSize = std::max(out.fileSize, out.position);
        *written = n;
        return 0;
    }
    if (out.position > out.bytes.size())
        out.bytes.resize(out.position, '\0');
    if (out.position == out.bytes.size())
        out.bytes.append(bytes, n); // the usual case: at the end of the output
    else
        out.bytes.replace(out.position, std::min<std::size_t>(n, out.bytes.size() - out.position),
                          bytes, n);
    out.position += n;
    *written = n;
    return 0;
}

std::uint32_t Engine::seekOutput(void *engine, std::uint32_t, std::uint32_t origin,
                                 std::int32_t offset, std::uint32_t *position) {
    OutputStream &out = self(engine)->output_;
    ++out.seeks;
    long long target = origin == UX_SEEK_FROM_START ? 0 : static_cast<long long>(out.position);
    if (origin != UX_SEEK_FROM_START && origin != UX_SEEK_FROM_CURRENT)
        return UX_EINVALID;
    target += offset;
    if (target < 0 || target > 0xFFFFFFFFll)
        return UX_EINVALID;
    if (out.file && static_cast<std::size_t>(target) != out.position &&
        std::fseek(out.file, static_cast<long>(target), SEEK_SET) != 0) {
        out.fileFailed = true;
        return UX_ESHORTWRITE;
    }
    out.position = static_cast<std::size_t>(target);
    if (position)
        *position = static_cast<std::uint32_t>(target);
    return 0;
}

// ---------------------------------------------------------------------------
// Plug-ins
// ---------------------------------------------------------------------------

std::string moduleDirectory() {
    const char *dir = std::getenv("UX_MODULE_DIR");
    return dir && *dir ? dir : UX_MODULE_DIR;
}

std::string modulePath(const std::string &name) {
    if (name.find_first_of("/\\") != std::string::npos)
        return name;
    return moduleDirectory() + "/" + name + kLibrarySuffix;
}

namespace {

void *openPlugin(const std::string &path) {
    std::string why;
    void *handle = openLibrary(path, &why);
    if (!handle)
        throw std::runtime_error("cannot load plug-in " + path + ": " + why);
    return handle;
}

template <class Fn> void bind(void *handle, const std::string &path, const char *name, Fn &fn) {
    fn = reinterpret_cast<Fn>(librarySymbol(handle, name));
    if (!fn) {
        closeLibrary(handle);
        throw std::runtime_error("plug-in " + path + " does not export " + name);
    }
}

} // namespace

FormatPlugin::FormatPlugin(const std::string &nameOrPath) {
    const std::string path = modulePath(nameOrPath);
    void *h = openPlugin(path);
    bind(h, path, "UXFInitialize", initialize);
    bind(h, path, "UXFTerminate", terminate);
    bind(h, path, "UXFGetVersion", getVersion);
    bind(h, path, "UXFGetExportFormats", getExportFormats);
    bind(h, path, "UXFInitExportFormat", initExportFormat);
    bind(h, path, "UXFTermExportFormat", termExportFormat);
    bind(h, path, "UXFEncodeFormatOptions", encodeFormatOptions);
    bind(h, path, "UXFDecodeFormatOptions", decodeFormatOptions);
    bind(h, path, "UXFFreeFormatOptions", freeFormatOptions);
    bind(h, path, "UXFStartJob", startJob);
    bind(h, path, "UXFProcessRecord", processRecord);
    bind(h, path, "UXFEndJob", endJob);
    bind(h, path, "UXFGetPageN", getPageN);
    bind(h, path, "UXFGetErrorText", getErrorText);
    handle_ = h;
}

FormatPlugin::~FormatPlugin() {
    if (handle_)
        closeLibrary(handle_);
}

DestinationPlugin::DestinationPlugin(const std::string &nameOrPath) {
    const std::string path = modulePath(nameOrPath);
    void *h = openPlugin(path);
    bind(h, path, "UXDInitialize", initialize);
    bind(h, path, "UXDTerminate", terminate);
    bind(h, path, "UXDGetVersion", getVersion);
    bind(h, path, "UXDGetExportDestinations", getExportDestinations);
    bind(h, path, "UXDInitExportDestination", initExportDestination);
    bind(h, path, "UXDTermExportDestination", termExportDestination);
    bind(h, path, "UXDEncodeDestinationOptions", encodeDestinationOptions);
    bind(h, path, "UXDDecodeDestinationOptions", decodeDestinationOptions);
    bind(h, path, "UXDFreeDestinationOptions", freeDestinationOptions);
    bind(h, path, "UXDExportToDestination", exportToDestination);
    bind(h, path, "UXDGetErrorText", getErrorText);
    handle_ = h;
}

DestinationPlugin::~DestinationPlugin() {
    if (handle_)
        closeLibrary(handle_);
}

std::uint32_t runJob(FormatPlugin &plugin, UXFInstance *instance, Engine &engine) {
    if (std::uint32_t rc = plugin.startJob(instance, engine.context()))
        return rc;
    for (std::size_t i = 0; engine.hasRecord(i); ++i) {
        engine.setRecord(i);
        if (std::uint32_t rc = plugin.processRecord(instance, engine.endingLevels(i),
                                                    engine.hasRecord(i + 1) ? 0 : 1))
            return rc;
    }
    return plugin.endJob(instance);
}

FormatOutcome runFormat(FormatPlugin &plugin, std::uint32_t formatIndex, BuiltLayout &layout,
                        std::vector<Record> records, const std::function<void(Engine &)> &prepare,
                        const void *options) {
    FormatOutcome outcome;
    Engine engine(layout, std::move(records));
    if (prepare)
        prepare(engine);
    UXFInstance *instance = nullptr;
    const FileDialogHintTable *hints = nullptr;
    outcome.initResult =
        plugin.initExportFormat(nullptr, layout.layout(), formatIndex, options, &instance, &hints);
    if (outcome.initResult == 0) {
        outcome.result = runJob(plugin, instance, engine);
        plugin.termExportFormat(instance, 0);
    }
    outcome.output = engine.output().bytes;
    outcome.areas = engine.areaEvents();
    outcome.openAreas = engine.openAreas();
    outcome.writes = engine.output().writes;
    outcome.seeks = engine.output().seeks;
    return outcome;
}

namespace {

// A new file beside `target` that replaces it when committed, with the
// target's permissions (or those a new file gets); removed when it is not
// committed. A target that is a symbolic link has the file it names replaced.
class ReplacingFile {
public:
    // Null when no file can be made beside the target.
    static std::unique_ptr<ReplacingFile> create(const std::string &target) {
        std::unique_ptr<ReplacingFile> made(new ReplacingFile);
        made->target_ = target;
#if defined(_WIN32)
        for (int attempt = 0; attempt < 100 && !made->file_; ++attempt) {
            made->name_ = target + ".part" + std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(attempt);
            const int fd = _open(made->name_.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                                 _S_IREAD | _S_IWRITE);
            if (fd >= 0 && !(made->file_ = _fdopen(fd, "wb")))
                _close(fd);
        }
#else
        if (char *real = realpath(target.c_str(), nullptr)) {
            made->target_ = real;
            std::free(real);
        }
        std::string pattern = made->target_ + ".XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            return nullptr;
        made->name_ = pattern;
        struct stat old {};
        mode_t mode = 0;
        if (stat(made->target_.c_str(), &old) == 0) {
            mode = old.st_mode & 07777;
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        if (fchmod(fd, mode) != 0 || !(made->file_ = fdopen(fd, "wb"))) {
            close(fd);
            std::remove(made->name_.c_str());
            return nullptr;
        }
#endif
        if (!made->file_)
            return nullptr;
        std::setvbuf(made->file_, nullptr, _IOFBF, 64 * 1024);
        return made;
    }
    ~ReplacingFile() {
        if (file_)
            std::fclose(file_);
        if (!committed_)
            std::remove(name_.c_str());
    }
    std::FILE *file() const {
        return file_;
    }
    // Closes the file and puts it in the target's place.
    bool commit() {
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!closed)
            return false;
#if defined(_WIN32)
        committed_ = MoveFileExA(name_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
        committed_ = std::rename(name_.c_str(), target_.c_str()) == 0;
#endif
        return committed_;
    }

private:
    ReplacingFile() = default;
    std::string target_, name_;
    std::FILE *file_ = nullptr;
    bool committed_ = false;
};

// The job step of an export: runs the job on `instance` and puts its output
// into result.fileName (with a destination). Returns false when the job
// failed (result says how); throws when the output cannot be written.
using JobStep = std::function<bool(FormatPlugin &, UXFInstance *, ExportResult &, bool)>;

ExportResult exportWith(const ExportSettings &settings, BuiltLayout &layout, const JobStep &job) {
    ExportResult result;
    FormatPlugin format(settings.format);
    std::unique_ptr<DestinationPlugin> destination;
    if (!settings.destination.empty())
        destination = std::make_unique<DestinationPlugin>(settings.destination);
    if (settings.host) {
        settings.host->installInto(format.handle());
        if (destination)
            settings.host->installInto(destination->handle());
    }

    auto fail = [&](const char *step, std::uint32_t rc) {
        result.result = rc;
        result.failedStep = step;
    };

    // 1. Counted start-up of both plug-ins.
    if (std::uint32_t rc = format.initialize(0))
        fail("UXFInitialize", rc);
    if (destination && result.result == 0)
        if (std::uint32_t rc = destination->initialize(0))
            fail("UXDInitialize", rc);

    // 2. Formats and destinations.
    if (result.result == 0) {
        const FormatTable *table = format.getExportFormats();
        for (std::uint16_t i = 0; table && i < table->count; ++i)
            result.formatNames.push_back(table->entries[i]->name ? table->entries[i]->name : "");
        if (destination)
            destination->getExportDestinations();
    }

    // 3. The format instance and its file-dialog hint.
    UXFInstance *instance = nullptr;
    const FileDialogHintTable *hints = nullptr;
    if (result.result == 0)
        if (std::uint32_t rc =
                format.initExportFormat(nullptr, layout.layout(), settings.formatIndex,
                                        settings.formatOptions, &instance, &hints))
            fail("UXFInitExportFormat", rc);

    // 4. The destination names the file from a request built from the hint.
    UXDInstance *dinstance = nullptr;
    DestinationInfo *info = nullptr;
    if (result.result == 0 && destination) {
        const FileDialogHint *hint =
            (hints && hints->count && hints->hints) ? hints->hints[0] : nullptr;
        FileRequest file{};
        if (hint) {
            file.title = hint->title;
            file.filter_description = hint->filter_description;
            file.filter_pattern = hint->filter_pattern;
            file.default_extension = hint->default_extension;
        }
        if (!settings.initialDirectory.empty())
            file.initial_dir = settings.initialDirectory.c_str();
        if (settings.fixedName) {
            file.name_fixed = 1;
            file.fixed_name = settings.fixedName->c_str();
        }
        FileRequest *files[1] = {&file};
        DestinationRequest request{};
        request.file_count = 1;
        request.files = files;
        if (std::uint32_t rc = destination->initExportDestination(
                nullptr, 0, settings.destinationOptions, &request, &dinstance, &info))
            fail("UXDInitExportDestination", rc);
        else if (info && info->name_count && info->names && info->names[0])
            result.fileName = info->names[0];
    }

    // 5. The job, then the output into the chosen file.
    if (result.result == 0) {
        bool done = false;
        try {
            done = job(format, instance, result, destination != nullptr);
        } catch (...) {
            // Leave the plug-ins in order before reporting.
            if (destination)
                destination->termExportDestination(dinstance, 0);
            format.termExportFormat(instance, 0);
            if (destination)
                destination->terminate();
            format.terminate();
            throw;
        }
        // 6. Nothing is left for the destination to do.
        if (done && destination)
            if (std::uint32_t rc = destination->exportToDestination(dinstance, 0))
                fail("UXDExportToDestination", rc);
    }

    format.termExportFormat(instance, 0);
    if (destination)
        destination->termExportDestination(dinstance, 0);
    format.terminate();
    if (destination)
        destination->terminate();
    if (settings.host) {
        ScriptedHost::uninstallFrom(format.handle());
        if (destination)
            ScriptedHost::uninstallFrom(destination->handle());
    }
    return result;
}

// Writes `bytes` into `name` as the engine does after a job.
void writeWhole(const std::string &name, const std::string &bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write the output file \"" + name + "\"");
}

} // namespace

ExportResult runExport(const ExportSettings &settings, BuiltLayout &layout,
                       std::vector<Record> records) {
    return exportWith(
        settings, layout,
        [&](FormatPlugin &format, UXFInstance *instance, ExportResult &result, bool toFile) {
            Engine engine(layout, std::move(records));
            const std::uint32_t rc = runJob(format, instance, engine);
            result.output = engine.output().bytes;
            result.outputSize = result.output.size();
            if (rc) {
                result.result = rc;
                result.failedStep = "format job";
                return false;
            }
            if (toFile)
                writeWhole(result.fileName, result.output);
            return true;
        });
}

ExportResult runExport(const ExportSettings &settings, BuiltLayout &layout, RecordReader &reader) {
    return exportWith(
        settings, layout,
        [&](FormatPlugin &format, UXFInstance *instance, ExportResult &result, bool toFile) {
            Engine engine(layout, reader);
            // The output goes into a new file beside the chosen
            // one, which it replaces once the job is done. Where
            // no such file can be made, the output is kept and
            // written as a whole after the job.
            std::unique_ptr<ReplacingFile> replacement;
            if (toFile)
                replacement = ReplacingFile::create(result.fileName);
            if (replacement)
                engine.output().file = replacement->file();
            else
                engine.output().discard = !toFile;
            const std::uint32_t rc = runJob(format, instance, engine);
            const OutputStream &out = engine.output();
            result.outputSize = out.size();
            const std::string cannot = "cannot write the output file \"" + result.fileName + "\"";
            if (out.fileFailed)
                throw std::runtime_error(cannot);
            if (rc) {
                result.result = rc;
                result.failedStep = "format job";
                return false;
            }
            if (replacement) {
                if (!replacement->commit())
                    throw std::runtime_error(cannot);
            } else if (toFile) {
                writeWhole(result.fileName, out.bytes);
            }
            return true;
        });
}

// ---------------------------------------------------------------------------
// CSV
// ---------------------------------------------------------------------------

namespace {

constexpr std::size_t kReadBlock = 64 * 1024;

} // namespace

SeparatedReader::SeparatedReader(std::FILE *file, std::string separator, std::string quote)
    : file_(file), separator_(std::move(separator)), quote_(std::move(quote)) {
    if (separator_.empty())
        throw std::runtime_error("no separator");
    start_ = std::ftell(file_);
    setStops();
    buffer_.resize(kReadBlock);
    next_ = end_ = buffer_.data();
}

SeparatedReader::SeparatedReader(const std::string &text, std::string separator, std::string quote)
    : memory_(text.data()), memorySize_(text.size()), separator_(std::move(separator)),
      quote_(std::move(quote)) {
    if (separator_.empty())
        throw std::runtime_error("no separator");
    setStops();
    rewind();
}

void SeparatedReader::setStops() {
    // Where a value's characters stop: the first character of the quote and
    // of the separator, CR and LF.
    stops_[static_cast<unsigned char>(separator_[0])] = true;
    if (!quote_.empty())
        stops_[static_cast<unsigned char>(quote_[0])] = true;
    stops_[static_cast<unsigned char>('\r')] = stops_[static_cast<unsigned char>('\n')] = true;
    quoteStop_ = quote_.empty() ? '\n' : static_cast<unsigned char>(quote_[0]);
}

bool SeparatedReader::rewind() {
    line_ = 1;
    if (!file_) {
        next_ = memory_;
        end_ = memory_ + memorySize_;
        eof_ = true;
        return true;
    }
    if (start_ < 0 || std::fseek(file_, start_, SEEK_SET) != 0)
        return false;
    std::clearerr(file_);
    next_ = end_ = buffer_.data();
    eof_ = false;
    return true;
}

bool SeparatedReader::fill(std::size_t n) {
    while (static_cast<std::size_t>(end_ - next_) < n && !eof_) {
        // Keep what is left at the front, then read behind it.
        const std::size_t left = static_cast<std::size_t>(end_ - next_);
        if (buffer_.size() < left + kReadBlock) {
            // The buffer may move: what is left is found again by its place.
            const std::size_t at = static_cast<std::size_t>(next_ - buffer_.data());
            buffer_.resize(left + kReadBlock);
            next_ = buffer_.data() + at;
        }
        std::memmove(buffer_.data(), next_, left);
        const std::size_t got = std::fread(buffer_.data() + left, 1, buffer_.size() - left, file_);
        if (got == 0) {
            if (std::ferror(file_))
                throw std::runtime_error("the data cannot be read");
            eof_ = true;
        }
        next_ = buffer_.data();
        end_ = next_ + left + got;
    }
    return static_cast<std::size_t>(end_ - next_) >= n;
}

bool SeparatedReader::at(const std::string &what) {
    return !what.empty() && fill(what.size()) && std::memcmp(next_, what.data(), what.size()) == 0;
}

void SeparatedReader::fail(const char *why) const {
    throw std::runtime_error(prefix_ + "line " + std::to_string(line_) + ": " + why);
}

bool SeparatedReader::read(Record &out) {
    const bool *stops = stops_;
    const unsigned char quoteStop = quoteStop_;
    std::size_t count = 0; // values of the record so far
    std::string field;
    bool quoted = false, inField = false, wasQuoted = false;
    auto endField = [&] {
        if (count < out.size()) {
            Value &v = out[count];
            v.source.swap(field);
            v.pieces.reset();
            v.repeat.reset();
        } else {
            out.emplace_back(std::move(field));
        }
        field.clear();
        ++count;
        inField = wasQuoted = false;
    };
    auto endRecord = [&] {
        endField();
        out.resize(count);
        return true;
    };
    for (;;) {
        if (next_ == end_ && !fill(1))
            break;
        const char c = *next_;
        if (quoted) {
            if (static_cast<unsigned char>(c) == quoteStop && at(quote_)) {
                next_ += quote_.size();
                if (at(quote_)) {
                    field += quote_;
                    next_ += quote_.size();
                } else {
                    quoted = false;
                }
                continue;
            }
            if (c == '\n') {
                ++line_;
                field += c;
                ++next_;
                continue;
            }
            // A run of characters up to the next quote or line end.
            const char *p = next_ + 1;
            while (p != end_ && static_cast<unsigned char>(*p) != quoteStop && *p != '\n')
                ++p;
            field.append(next_, p);
            next_ = p;
            continue;
        }
        if (!stops[static_cast<unsigned char>(c)]) {
            if (wasQuoted)
                fail("text after a closing quote");
            const char *p = next_ + 1;
            while (p != end_ && !stops[static_cast<unsigned char>(*p)])
                ++p;
            field.append(next_, p);
            next_ = p;
            inField = true;
            continue;
        }
        if (at(quote_)) {
            if (inField)
                fail(wasQuoted ? "a quote after a closing quote"
                               : "a quote inside an unquoted value");
            quoted = wasQuoted = inField = true;
            next_ += quote_.size();
        } else if (at(separator_)) {
            endField();
            next_ += separator_.size();
        } else if (c == '\r' && fill(2) && next_[1] == '\n') {
            ++next_;
        } else if (c == '\n') {
            ++next_;
            endRecord();
            ++line_;
            return true;
        } else {
            if (wasQuoted)
                fail("text after a closing quote");
            field += c;
            inField = true;
            ++next_;
        }
    }
    if (quoted)
        fail("a quoted value is not closed");
    if (inField || count != 0 || !field.empty())
        return endRecord();
    return false;
}

std::vector<Record> parseSeparated(const std::string &text, const std::string &separator,
                                   const std::string &quote, std::vector<std::string> *header) {
    SeparatedReader reader(text, separator, quote);
    std::vector<Record> rows;
    Record row;
    while (reader.read(row)) {
        rows.push_back(std::move(row));
        row.clear();
    }
    if (header) {
        header->clear();
        if (!rows.empty()) {
            for (const Value &v : rows.front())
                header->push_back(v.source);
            rows.erase(rows.begin());
        }
    }
    return rows;
}

std::vector<Record> parseCsv(const std::string &text, std::vector<std::string> *header) {
    try {
        return parseSeparated(text, ",", "\"", header);
    } catch (const std::runtime_error &e) {
        throw std::runtime_error(std::string("CSV ") + e.what());
    }
}

} // namespace uxhost
