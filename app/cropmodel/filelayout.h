#pragma once
// The crop-model files' lines and columns (cropfiles/layouts.h, shared with
// the crop model) on the application's lines: a field's text cut from its
// columns, a line put together from its fields, a layout text as a QString.

#include "base/textfiles.h"
#include "cropfiles/layouts.h"

#include <QString>
#include <array>
#include <string_view>

namespace zarn::cropmodel {

// A name, pattern or constant of a layout as a QString.
inline QString layoutText(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Field `i` of `line`: the characters of its columns, cut short at the line's end.
template <std::size_t N>
QString fieldText(const QString &line, const cropfiles::Line<N> &table, std::size_t i) {
    return column(line, cropfiles::start(table, i), table[i].width);
}

// The line of `texts`, one per field and already as wide as it: each field's
// `before` followed by its text.
template <std::size_t N>
QString composeLine(const cropfiles::Line<N> &table, const std::array<QString, N> &texts) {
    QString out;
    for (std::size_t i = 0; i < N; ++i)
        out += layoutText(table[i].before) + texts[i];
    return out;
}

} // namespace zarn::cropmodel
