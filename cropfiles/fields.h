#pragma once
// Lines of the crop-model files as tables of fields, and the routines that
// cut a line into its fields and put fields into a line by such a table.
//
// A line is the fields of its table in order, each preceded by the text the
// table gives it (blanks, or a constant such as "01"). A field of fixed width
// stands at fixed columns, computed from the table; a field of width 0 is as
// wide as its text (a name), so the fields after it have no fixed columns and
// are found as blank-separated values in table order.
//
// Qt-free: used by the application and by the stand-in crop model alike.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace cropfiles {

struct Field {
    std::string_view name;        // as messages name it
    std::string_view before;      // written before the field
    int width = 0;                // columns; 0: as wide as its text
    std::string_view format = {}; // number pattern the application writes it with
};

template <std::size_t N> using Line = std::array<Field, N>;

// The first column (1-based) of field `i`; 0 when a field of free width comes
// before it, so that it has no fixed column.
template <std::size_t N> constexpr int start(const Line<N> &line, std::size_t i) {
    int column = 1;
    for (std::size_t k = 0; k < i; ++k) {
        if (line[k].width == 0)
            return 0;
        column += int(line[k].before.size()) + line[k].width;
    }
    return column + int(line[i].before.size());
}

// The last column of field `i` (0 as for start).
template <std::size_t N> constexpr int end(const Line<N> &line, std::size_t i) {
    const int first = start(line, i);
    return first == 0 ? 0 : first + line[i].width - 1;
}

// Columns `first` (1-based) to first + width - 1 of `line`; cut short at the
// line's end, empty beyond it.
std::string_view cut(std::string_view line, int first, int width);

// Field `i` of `line` by its columns.
template <std::size_t N>
std::string_view cut(std::string_view text, const Line<N> &line, std::size_t i) {
    return cut(text, start(line, i), line[i].width);
}

// The line of `texts` (one per field, already as wide as the field): each
// field's `before` followed by its text.
template <std::size_t N>
std::string compose(const Line<N> &line, const std::array<std::string_view, N> &texts) {
    std::string out;
    for (std::size_t i = 0; i < N; ++i) {
        out += line[i].before;
        out += texts[i];
    }
    return out;
}

// Digits before and after the point of a number pattern ("000.00": 3 and 2;
// "##0.00": 3 and 2; "0000.": 4 and 0).
constexpr int integerDigits(std::string_view format) {
    int n = 0;
    for (const char c : format) {
        if (c == '.' || c == 'E' || c == 'e')
            break;
        if (c == '0' || c == '#')
            ++n;
    }
    return n;
}
constexpr int decimals(std::string_view format) {
    const auto point = format.find('.');
    if (point == std::string_view::npos)
        return 0;
    int n = 0;
    for (std::size_t i = point + 1; i < format.size() && (format[i] == '0' || format[i] == '#');
         ++i)
        ++n;
    return n;
}

// Every field of fixed width that has a pattern is as wide as its pattern,
// which the application writes it by.
template <std::size_t N> constexpr bool patternsFit(const Line<N> &line) {
    for (const Field &f : line)
        if (f.width > 0 && !f.format.empty() && int(f.format.size()) != f.width)
            return false;
    return true;
}

} // namespace cropfiles
