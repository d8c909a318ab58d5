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
        thousands_ = thousands;
        decimal_ = decimal;
        // Digits, the point and the minus stand for themselves unless a
        // separator is one of them.
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        asWritten_ = !digit(thousands) && !digit(decimal) && thousands != '.' && thousands != '-' &&
                     decimal != '-';
        for (int c = 0; c < 256; ++c)
            set(c, kOther, static_cast<char>(c));
        for (int c = '0'; c <= '9'; ++c)
            set(c, kDigit, static_cast<char>(c));
        set('.', kPoint, '.');
        for (const char c : {'-', '(', ')'})
            set(c, kSign, c);
        // In the order the reading gives them precedence: blanks and the
        // thousands separator go first, then the decimal separator.
        if (decimal != 0)
            set(static_cast<unsigned char>(decimal), kPoint, '.');
        set(' ', 0, ' ');
        if (thousands != 0)
            set(static_cast<unsigned char>(thousands), 0, thousands);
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
        std::size_t other = 0, digits = 0, points = 0, signs = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const auto *p = reinterpret_cast<const unsigned char *>(piece[k]);
            std::size_t left = length[k];
            while (left != 0) {
                // The counts of a stretch short enough for none to overflow
                // its field of the sum.
                const std::size_t m = left < kStretch ? left : kStretch;
                std::uint32_t sum = 0;
                for (std::size_t i = 0; i < m; ++i) {
                    const unsigned char c = p[i];
                    *end = written_[c];
                    end += kept_[c];
                    sum += counts_[c];
                }
                p += m;
                left -= m;
                digits += sum & kField;
                points += (sum >> kBits) & kField;
                signs += (sum >> 2 * kBits) & kField;
                other += sum >> 3 * kBits;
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

    // The separators the reader was prepared with (0: none).
    char thousands() const { return thousands_; }
    char decimal() const { return decimal_; }
    // Whether a text of digits with at most one point, after an optional
    // minus, reads as itself (no separator is a digit, the point or the
    // minus in another role).
    bool digitsReadAsWritten() const { return asWritten_; }

private:
    // A character counts as a digit, a point, a sign's character or one no
    // plain number holds, each in a field of 8 bits of one sum (0: it is
    // dropped); a stretch of at most kStretch characters is summed at once.
    static constexpr unsigned kBits = 8;
    static constexpr std::uint32_t kField = (1u << kBits) - 1;
    static constexpr std::size_t kStretch = kField;
    static constexpr std::uint32_t kDigit = 1;
    static constexpr std::uint32_t kPoint = 1u << kBits;
    static constexpr std::uint32_t kSign = 1u << 2 * kBits;
    static constexpr std::uint32_t kOther = 1u << 3 * kBits;

    void set(int c, std::uint32_t count, char written) {
        counts_[c] = count;
        kept_[c] = count == kDigit || count == kPoint || count == kSign ? 1 : 0;
        written_[c] = written;
    }

    char thousands_ = 0;
    char decimal_ = '.';
    bool asWritten_ = true;
    std::uint32_t counts_[256];
    std::uint8_t kept_[256]; // 1: written to the number
    char written_[256];      // what a kept character is written as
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
