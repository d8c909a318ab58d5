#include "fixedformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace sorghumsim {

namespace {

struct Spec {
    bool left = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    char conversion = 0;
};

// `body` (sign included) padded to the width: blanks before or after it, or
// zeros between the sign and the digits.
void pad(std::string &out, const Spec &spec, const char *body, std::size_t size) {
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    const std::size_t fill = width > size ? width - size : 0;
    if (spec.left) {
        out.append(body, size);
        out.append(fill, ' ');
    } else if (spec.zero && spec.conversion != 's') {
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
void byPrintf(std::string &out, const Spec &spec, const FormatArg &a) {
    std::string f = "%";
    if (spec.left)
        f += '-';
    if (spec.zero)
        f += '0';
    if (spec.width > 0)
        f += std::to_string(spec.width);
    if (spec.precision >= 0)
        f += "." + std::to_string(spec.precision);
    char buf[512];
    int n = 0;
    switch (a.kind) {
    case FormatArg::Int:
        f += "ll";
        f += spec.conversion == 'i' ? 'd' : spec.conversion;
        n = std::snprintf(buf, sizeof buf, f.c_str(), a.i);
        break;
    case FormatArg::Double:
        f += spec.conversion;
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
        Spec spec;
        for (;; ++p) {
            if (*p == '-')
                spec.left = true;
            else if (*p == '0')
                spec.zero = true;
            else
                break;
        }
        if (*p == '*') {
            const long long w = next().i;
            spec.left = spec.left || w < 0;
            spec.width = static_cast<int>(w < 0 ? -w : w);
            ++p;
        } else {
            while (*p >= '0' && *p <= '9')
                spec.width = spec.width * 10 + (*p++ - '0');
        }
        if (*p == '.') {
            ++p;
            spec.precision = 0;
            if (*p == '*') {
                spec.precision = static_cast<int>(next().i);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9')
                    spec.precision = spec.precision * 10 + (*p++ - '0');
            }
        }
        if (!*p)
            break;
        spec.conversion = *p++;
        const FormatArg a = next();
        if ((spec.conversion == 'd' || spec.conversion == 'i') && a.kind == FormatArg::Int &&
            spec.precision < 0) {
            const auto r = std::to_chars(digits, digits + sizeof digits, a.i);
            pad(out, spec, digits, static_cast<std::size_t>(r.ptr - digits));
        } else if (spec.conversion == 'f' && a.kind == FormatArg::Double && std::isfinite(a.d) &&
                   std::fabs(a.d) < 1e300 && spec.precision <= 40) {
            const auto r =
                std::to_chars(digits, digits + sizeof digits, a.d, std::chars_format::fixed,
                              spec.precision < 0 ? 6 : spec.precision);
            if (r.ec == std::errc())
                pad(out, spec, digits, static_cast<std::size_t>(r.ptr - digits));
            else
                byPrintf(out, spec, a);
        } else if (spec.conversion == 's' && a.kind == FormatArg::Text && spec.precision < 0 &&
                   !spec.zero) {
            pad(out, spec, a.s, std::strlen(a.s));
        } else {
            byPrintf(out, spec, a);
        }
    }
}

} // namespace sorghumsim
