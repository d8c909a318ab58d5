// plain_number.h - the number a DIF number cell carries.
#ifndef FMTINTERCHANGE_PLAIN_NUMBER_H
#define FMTINTERCHANGE_PLAIN_NUMBER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fmtinterchange {

// Reads the plain decimal number a text shows: the thousands separator (0:
// none) and blanks removed, the decimal separator made ".", "(x)" and "x-"
// made "-x". A text is no plain number when what is left is not digits with
// at most one point (at least one digit), after an optional minus.
//
// What each character means is looked up in a table made once for the
// separators (once per job), so that a text is read in one pass with no
// branch per character, no trial conversion and no allocation.
class NumberReader {
public:
    explicit NumberReader(char thousands = 0, char decimal = '.') { prepare(thousands, decimal); }

    void prepare(char thousands, char decimal) {
        for (int c = 0; c < 256; ++c) {
            meaning_[c] = kOther;
            written_[c] = static_cast<char>(c);
        }
        for (int c = '0'; c <= '9'; ++c)
            meaning_[c] = kKept | kDigit;
        meaning_['.'] = kKept | kPoint;
        meaning_['-'] = meaning_['('] = meaning_[')'] = kKept | kSign;
        // In the order the reading gives them precedence: blanks and the
        // thousands separator go first, then the decimal separator.
        if (decimal != 0) {
            meaning_[static_cast<unsigned char>(decimal)] = kKept | kPoint;
            written_[static_cast<unsigned char>(decimal)] = '.';
        }
        meaning_[' '] = kDropped;
        if (thousands != 0)
            meaning_[static_cast<unsigned char>(thousands)] = kDropped;
    }

    // Reads the text made of `count` pieces (piece[k] of length[k]
    // characters) into `buffer`, which has room for the text's length + 2
    // characters. True with `number` (inside `buffer`) when it is a plain
    // number.
    [[gnu::always_inline]] bool read(const char *const piece[], const std::size_t length[],
                                     std::size_t count, char *buffer,
                                     std::string_view &number) const {
        // The kept characters from buffer + 1, so that a minus fits before
        // them.
        char *const start = buffer + 1;
        char *end = start;
        unsigned other = 0, digits = 0, points = 0, signs = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const auto *p = reinterpret_cast<const unsigned char *>(piece[k]);
            for (const auto *stop = p + length[k]; p != stop; ++p) {
                const unsigned m = meaning_[*p];
                *end = written_[*p];
                end += m & kKept;
                other |= m & kOther;
                digits += (m >> 1) & 1;
                points += (m >> 2) & 1;
                signs += (m >> 3) & 1;
            }
        }
        if (other)
            return false;
        // The sign's forms, in this order; every sign character must be the
        // form's own (none may stand among the digits).
        char *first = start;
        const std::size_t kept = static_cast<std::size_t>(end - start);
        unsigned ownSigns = 0;
        if (kept >= 2 && *first == '(' && end[-1] == ')') {
            ++first;
            --end;
            ownSigns = 2;
        } else if (kept >= 2 && end[-1] == '-') {
            --end;
            ownSigns = 1;
        } else if (kept >= 1 && *first == '-') {
            ++first;
            ownSigns = 1;
        }
        if (signs != ownSigns || digits == 0 || points > 1)
            return false;
        if (ownSigns != 0)
            *--first = '-';
        number = std::string_view(first, static_cast<std::size_t>(end - first));
        return true;
    }

private:
    // A character's meaning: bits.
    static constexpr std::uint8_t kKept = 1;  // written to the number
    static constexpr std::uint8_t kDigit = 2; // (each of these with kKept)
    static constexpr std::uint8_t kPoint = 4;
    static constexpr std::uint8_t kSign = 8;
    static constexpr std::uint8_t kOther = 16; // no plain number holds it
    static constexpr std::uint8_t kDropped = 0;

    std::uint8_t meaning_[256];
    char written_[256]; // what a kept character is written as
};

// The same for a text in one piece, into `number`.
inline bool plainNumber(const std::string &text, char thousands, char decimal,
                        std::string &number) {
    const NumberReader reader(thousands, decimal);
    std::string buffer(text.size() + 2, '\0');
    const char *piece[1] = {text.data()};
    const std::size_t length[1] = {text.size()};
    std::string_view found;
    if (!reader.read(piece, length, 1, buffer.data(), found))
        return false;
    number.assign(found);
    return true;
}

} // namespace fmtinterchange

#endif // FMTINTERCHANGE_PLAIN_NUMBER_H
