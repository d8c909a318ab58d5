#pragma once
// printf-style formatting of the model's output lines without the C library's
// printf: the conversions the outputs use (%d, %s, %f with flags '-' and '0',
// a width and a precision, either of them given as '*') written by hand, the
// digits of a fixed-point number by std::to_chars, which rounds exactly as
// printf does. The bytes are those snprintf gives; anything else in a format
// (another conversion, a value that is not finite) is passed to snprintf.
#include <cstddef>
#include <string>
#include <type_traits>

namespace sorghumsim {

struct FormatArg {
    enum Kind { Int, Double, Text } kind = Int;
    long long i = 0;
    double d = 0;
    const char *s = nullptr;

    FormatArg(const char *text) : kind(Text), s(text) {}
    template <typename T>
    requires std::is_integral_v<T> FormatArg(T value)
        : kind(Int), i(static_cast<long long>(value)) {}
    template <typename T>
    requires std::is_floating_point_v<T> FormatArg(T value)
        : kind(Double), d(static_cast<double>(value)) {}
};

// Appends `format` with its arguments to `out`.
void appendFormatted(std::string &out, const char *format, const FormatArg *args,
                     std::size_t count);

template <typename... Args> std::string formatted(const char *format, Args... args) {
    std::string out;
    if constexpr (sizeof...(Args) == 0) {
        appendFormatted(out, format, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        appendFormatted(out, format, list, sizeof...(Args));
    }
    return out;
}

} // namespace sorghumsim
