#include "fixedformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace sorghumsim {

namespace {

struct Directive {
    bool left = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    char conversion = 0;
};

// `body` (sign included) padded to the width: blanks before or after it, or
// zeros between the sign and the digits.
void pad(std::string &out, const Directive &directive, const char *body, std::size_t size) {
    const std::size_t width = directive.width > 0 ? static_cast<std::size_t>(directive.width) : 0;
    const std::size_t fill = width > size ? width - size : 0;
    if (directive.left) {
        out.append(body, size);
        out.append(fill, ' ');
    } else if (directive.zero && directive.conversion != 's') {
        std::size_t sign = size > 0 && (body[0] == '-' || body[0] == '+') ? 1 : 0;
        out.append(body, sign);
        out.append(fill, '0');
        out.append(body + sign, size - sign);
    } else {
        out.append(fill, ' ');
        out.append(body, size);
    }
}

// One conversion by snprintf, for what the hand-written ones leave (a number
// that is not finite, a conversion the outputs do not use).
void byPrintf(std::string &out, const Directive &directive, const FormatArg &a) {
    std::string f = "%";
    if (directive.left)
        f += '-';
    if (directive.zero)
        f += '0';
    if (directive.width > 0)
        f += std::to_string(directive.width);
    if (directive.precision >= 0)
        f += "." + std::to_string(directive.precision);
    char buf[512];
    int n = 0;
    switch (a.kind) {
    case FormatArg::Int:
        f += "ll";
        f += directive.conversion == 'i' ? 'd' : directive.conversion;
        n = std::snprintf(buf, sizeof buf, f.c_str(), a.i);
        break;
    case FormatArg::Double:
        f += directive.conversion;
        n = std::snprintf(buf, sizeof buf, f.c_str(), a.d);
        break;
    case FormatArg::Text:
        f += 's';
        n = std::snprintf(buf, sizeof buf, f.c_str(), a.s);
        break;
    }
    if (n > 0)
        out.append(buf, std::min(static_cast<std::size_t>(n), sizeof buf - 1));
}

} // namespace

void appendFormatted(std::string &out, const char *format, const FormatArg *args,
                     std::size_t count) {
    std::size_t k = 0;
    // The next argument; a format asking for more than it was given reads an
    // empty text (snprintf's behaviour would be undefined).
    const auto next = [&]() -> FormatArg {
        return k < count ? args[k++] : FormatArg(static_cast<const char *>(""));
    };
    char digits[400];
    for (const char *p = format; *p;) {
        if (*p != '%') {
            const char *mark = std::strchr(p, '%');
            const std::size_t n = mark ? static_cast<std::size_t>(mark - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        Directive directive;
        for (;; ++p) {
            if (*p == '-')
                directive.left = true;
            else if (*p == '0')
                directive.zero = true;
            else
                break;
        }
        if (*p == '*') {
            const long long w = next().i;
            directive.left = directive.left || w < 0;
            directive.width = static_cast<int>(w < 0 ? -w : w);
            ++p;
        } else {
            while (*p >= '0' && *p <= '9')
                directive.width = directive.width * 10 + (*p++ - '0');
        }
        if (*p == '.') {
            ++p;
            directive.precision = 0;
            if (*p == '*') {
                directive.precision = static_cast<int>(next().i);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9')
                    directive.precision = directive.precision * 10 + (*p++ - '0');
            }
        }
        if (!*p)
            break;
        directive.conversion = *p++;
        const FormatArg a = next();
        if ((directive.conversion == 'd' || directive.conversion == 'i') &&
            a.kind == FormatArg::Int && directive.precision < 0) {
            const auto r = std::to_chars(digits, digits + sizeof digits, a.i);
            pad(out, directive, digits, static_cast<std::size_t>(r.ptr - digits));
        } else if (directive.conversion == 'f' && a.kind == FormatArg::Double &&
                   std::isfinite(a.d) && std::fabs(a.d) < 1e300 && directive.precision <= 40) {
            const auto r =
                std::to_chars(digits, digits + sizeof digits, a.d, std::chars_format::fixed,
                              directive.precision < 0 ? 6 : directive.precision);
            if (r.ec == std::errc())
                pad(out, directive, digits, static_cast<std::size_t>(r.ptr - digits));
            else
                byPrintf(out, directive, a);
        } else if (directive.conversion == 's' && a.kind == FormatArg::Text &&
                   directive.precision < 0 && !directive.zero) {
            pad(out, directive, a.s, std::strlen(a.s));
        } else {
            byPrintf(out, directive, a);
        }
    }
}

} // namespace sorghumsim
