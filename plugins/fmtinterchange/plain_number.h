// plain_number.h - the number a DIF number cell carries.
#ifndef FMTINTERCHANGE_PLAIN_NUMBER_H
#define FMTINTERCHANGE_PLAIN_NUMBER_H

#include <cstddef>
#include <string>
#include <string_view>

namespace fmtinterchange {

// The plain decimal number the `n` characters at `text` show: the thousands
// separator (0: none) and blanks removed, the decimal separator made ".",
// "(x)" and "x-" made "-x". False when what is left is not digits with at
// most one point (at least one digit), after an optional minus. `number` is
// built in `buffer` (room for n + 2 characters) in one pass over the text,
// with no trial conversion and no allocation.
inline bool plainNumber(const char *text, std::size_t n, char thousands, char decimal, char *buffer,
                        std::string_view &number) {
    // The kept characters from buffer + 1, so that a minus fits before them.
    char *const start = buffer + 1;
    char *end = start;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == ' ' || (thousands != 0 && c == thousands))
            continue;
        if (decimal != 0 && c == decimal) {
            *end++ = '.';
            continue;
        }
        // Only digits, the point and the sign's characters can be kept: any
        // other character ends the reading at once.
        if ((c < '0' || c > '9') && c != '.' && c != '-' && c != '(' && c != ')')
            return false;
        *end++ = c;
    }
    char *first = start;
    const std::size_t kept = static_cast<std::size_t>(end - start);
    bool negative = false;
    if (kept >= 2 && *first == '(' && end[-1] == ')') {
        negative = true;
        ++first;
        --end;
    } else if (kept >= 2 && end[-1] == '-') {
        negative = true;
        --end;
    } else if (kept >= 1 && *first == '-') {
        negative = true;
        ++first;
    }
    std::size_t digits = 0, points = 0;
    for (const char *p = first; p != end; ++p) {
        if (*p >= '0' && *p <= '9')
            ++digits;
        else if (*p == '.')
            ++points;
        else
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    if (negative)
        *--first = '-';
    number = std::string_view(first, static_cast<std::size_t>(end - first));
    return true;
}

inline bool plainNumber(const std::string &text, char thousands, char decimal,
                        std::string &number) {
    std::string buffer(text.size() + 2, '\0');
    std::string_view found;
    if (!plainNumber(text.data(), text.size(), thousands, decimal, buffer.data(), found))
        return false;
    number.assign(found);
    return true;
}

} // namespace fmtinterchange

#endif // FMTINTERCHANGE_PLAIN_NUMBER_H
