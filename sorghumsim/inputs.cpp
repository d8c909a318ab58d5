// Readers of the model's input files. The layouts are the application's, from
// the one definition both use (cropfiles/layouts.h); each reader checks what
// the simulation relies on and names the file and line of anything it cannot
// use.
#include "inputs.h"
#include "model.h"

#include "cropfiles/layouts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sorghumsim {

namespace {
// A file name as a message shows it: a byte that does not print as \xNN, so
// that no NUL or control character cuts or garbles the message.
std::string escapedName(const std::string &name) {
    std::string out;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        }
    }
    return out;
}
} // namespace

InputError::InputError(const std::string &file, int line, const std::string &what)
    : std::runtime_error(line > 0
                             ? escapedName(file) + ", line " + std::to_string(line) + ": " + what
                             : escapedName(file) + ": " + what) {}

// ---- Small text helpers -----------------------------------------------------

namespace {

std::string lower(std::string s) {
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Blanks of a line: space, tab, the line and page controls (LF, VT, FF, CR)
// and the no-break space of Windows-1252 (0xA0), the characters a text editor
// shows as nothing.
bool isBlank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || (u >= '\t' && u <= '\r') || u == 0xA0;
}

std::string_view trimView(std::string_view s) {
    std::size_t first = 0, last = s.size();
    while (first < last && isBlank(s[first]))
        ++first;
    while (last > first && isBlank(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

std::string trim(std::string_view s) {
    return std::string(trimView(s));
}

bool isBlankLine(const std::string &s) {
    return std::all_of(s.begin(), s.end(), isBlank);
}

// Field `i` of a line by the columns of its table.
template <std::size_t N>
std::string columns(const std::string &line, const cropfiles::Line<N> &table, std::size_t i) {
    return std::string(cropfiles::cut(line, table, i));
}

// "File 1 (columns 51-62)": a field as messages name it.
template <std::size_t N> std::string described(const cropfiles::Line<N> &table, std::size_t i) {
    return std::string(table[i].name) + " (columns " + std::to_string(cropfiles::start(table, i)) +
           "-" + std::to_string(cropfiles::end(table, i)) + ")";
}

// The blank-separated words of a line, as views into it: no copy of a field.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    out.reserve(12);
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Text from a file as a message shows it: bytes that are not printable as
// \xNN, and a long text cut to its first 40 characters.
std::string shown(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u >= 0x20 && u < 0x7F) {
            out += text[i];
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        }
    }
    if (text.size() > kLongest)
        out += "... (" + std::to_string(text.size()) + " characters)";
    return out;
}

enum class NumberText { Number, NotANumber, OutOfRange };

// A whole text that is a plain decimal number: optional sign, digits with at
// most one point ("0013." and ".5" count), optional exponent ("E-02"). One
// pass over the text, then a conversion that reports a value beyond what a
// double holds (1e999, 1e-400) instead of failing.
NumberText parseNumber(std::string_view text, double &value) {
    const std::string_view t = trimView(text);
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) {
        ++i;
        ++digits;
    }
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return NumberText::NotANumber;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return NumberText::NotANumber;
    }
    if (i != n)
        return NumberText::NotANumber;
    // from_chars takes no leading '+'
    const char *first = t.data() + (t[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, t.data() + n, value);
    if (ec == std::errc::result_out_of_range)
        return NumberText::OutOfRange;
    if (ec != std::errc() || end != t.data() + n || !std::isfinite(value))
        return NumberText::NotANumber;
    return NumberText::Number;
}

struct Reader {
    const TextFile &file;

    [[noreturn]] void fail(int line, const std::string &what) const {
        throw InputError(file.name, line, what);
    }

    double number(std::string_view text, int line, std::string_view what) const {
        double v = 0;
        switch (parseNumber(text, v)) {
        case NumberText::Number:
            return v;
        case NumberText::OutOfRange:
            fail(line, std::string(what) + " is \"" + shown(trimView(text)) +
                           "\", a number out of range");
        case NumberText::NotANumber:
            break;
        }
        fail(line, std::string(what) + " is \"" + shown(trimView(text)) + "\", not a number");
    }

    // A number that must lie within lo..hi, checked before it is used.
    double number(std::string_view text, int line, std::string_view what, double lo,
                  double hi) const {
        const double v = number(text, line, what);
        range(v, lo, hi, line, what);
        return v;
    }

    // A whole number within lo..hi (both within int), checked before the conversion.
    int integer(std::string_view text, int line, std::string_view what, int lo, int hi) const {
        const double v = number(text, line, what, lo, hi);
        if (v != std::floor(v))
            fail(line,
                 std::string(what) + " is \"" + shown(trimView(text)) + "\", not a whole number");
        return static_cast<int>(v);
    }

    void range(double v, double lo, double hi, int line, std::string_view what) const {
        if (!(v >= lo && v <= hi)) {
            std::ostringstream s;
            s << what << " is " << v << ", outside " << lo << " to " << hi;
            fail(line, s.str());
        }
    }
};

bool isEndLine(const std::vector<std::string_view> &t) {
    double v = 0;
    return !t.empty() && parseNumber(t[0], v) == NumberText::Number && v <= -1;
}

// A name whose every byte prints: no NUL, no control character (C0, DEL or
// the C1 range of Windows code pages read as Latin-1).
bool isPrintableName(const std::string &name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || (u >= 0x7F && u < 0xA0);
    });
}

bool isPlainFileName(const std::string &name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
           name.find(':') == std::string::npos;
}

} // namespace

// ---- Calendar -----------------------------------------------------------------

bool isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int daysInYear(int y) {
    return isLeapYear(y) ? 366 : 365;
}

Date nextDay(Date d) {
    if (d.doy >= daysInYear(d.year))
        return {d.year + 1, 1};
    return {d.year, d.doy + 1};
}

int fullYear(int y) {
    if (y >= 1000)
        return y;
    if (y >= 100)
        return 1900 + y;
    return cropfiles::fullYear(y);
}

namespace {
void monthAndDay(Date d, int &month, int &day) {
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int left = d.doy;
    for (month = 0; month < 12; ++month) {
        const int len = lengths[month] + (month == 1 && isLeapYear(d.year) ? 1 : 0);
        if (left <= len)
            break;
        left -= len;
    }
    day = left;
}
} // namespace

// Two digits of 0-99, as "%02d" writes them.
void twoDigits(char *at, int value) {
    at[0] = static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
}

std::string dayMonth(Date d) {
    static const char *names[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    int month = 0, day = 0;
    monthAndDay(d, month, day);
    if (month > 11 || day < 0 || day > 99) { // a day of year beyond the year's end
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d %s", day, month > 11 ? "" : names[month]);
        return buf;
    }
    std::string out = "00 ";
    twoDigits(out.data(), day);
    out += names[month];
    return out;
}

std::string isoDate(Date d) {
    int month = 0, day = 0;
    monthAndDay(d, month, day);
    if (d.year < 0 || d.year > 9999 || day < 0 || day > 99) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, month + 1, day);
        return buf;
    }
    std::string out = "0000-00-00";
    twoDigits(out.data(), d.year / 100);
    twoDigits(out.data() + 2, d.year % 100);
    twoDigits(out.data() + 5, month + 1);
    twoDigits(out.data() + 8, day);
    return out;
}

// ---- Files --------------------------------------------------------------------

std::string findFileNoCase(const std::string &dir, const std::string &name) {
    std::error_code ec;
    const fs::path exact = fs::path(dir) / name;
    if (fs::is_regular_file(exact, ec))
        return exact.string();
    std::vector<std::string> matches;
    for (const auto &entry : fs::directory_iterator(dir, ec)) {
        if (lower(entry.path().filename().string()) == lower(name) && entry.is_regular_file(ec))
            matches.push_back(entry.path().string());
    }
    if (matches.empty())
        return {};
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

TextFile textFromBytes(const std::string &name, const std::string &text) {
    TextFile f;
    f.name = name;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string line =
            text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        f.lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return f;
}

TextFile readTextFile(const std::string &dir, const std::string &name) {
    const std::string found = findFileNoCase(dir, name);
    if (found.empty())
        throw InputError(name, 0, "file not found in the working directory");
    // Only a file of the directory itself is read: a symbolic link is
    // followed only when it ends inside the directory.
    std::error_code ec, homeEc;
    const fs::path real = fs::canonical(found, ec);
    const fs::path home = fs::canonical(dir, homeEc);
    if (ec || homeEc)
        throw InputError(name, 0, "the file cannot be opened for reading");
    if (real.parent_path() != home)
        throw InputError(name, 0,
                         "is a link to a file outside the working directory; only files of the "
                         "working directory are read");
    const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw InputError(name, 0, "the file cannot be opened for reading");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw InputError(name, 0, "is not a plain file");
    }
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            throw InputError(name, 0, "read error");
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    TextFile f = textFromBytes(name, text);
    f.path = real.string();
    return f;
}

// ---- SGEXP.DIR ----------------------------------------------------------------------

Experiment readLastExperiment(const TextFile &file) {
    const Reader r{file};
    namespace x = cropfiles::experiment;
    constexpr std::size_t kLines = x::kRecordLines;
    std::size_t count = file.lines.size();
    while (count > 0 && isBlankLine(file.lines[count - 1]))
        --count; // blank lines at the very end belong to no record ...
    // ... except those that complete the last one: the application writes an
    // experiment without File A, File B and outputs with a blank line 3
    const std::size_t completed = (count + kLines - 1) / kLines * kLines;
    if (completed <= file.lines.size())
        count = completed;
    if (count == 0)
        r.fail(0, "the file holds no experiment");
    if (count % kLines != 0)
        r.fail(static_cast<int>(count), "the last experiment has " +
                                            std::to_string(count % kLines) + " of its " +
                                            std::to_string(kLines) + " lines");
    const int first = static_cast<int>(count - kLines) + 1; // line number of the record's line 1
    const std::string &l1 = file.lines[static_cast<std::size_t>(first - 1)];
    const std::string &l2 = file.lines[static_cast<std::size_t>(first)];

    static_assert(x::kLine1[x::Year].width == 2, "the year is read as two digits");
    Experiment e;
    e.code = std::string(cropfiles::cut(l1, x::kCodeStart, x::kCodeWidth));
    const std::string codeColumns =
        std::to_string(x::kCodeStart) + "-" + std::to_string(x::kCodeStart + x::kCodeWidth - 1);
    if (e.code.size() < static_cast<std::size_t>(x::kCodeWidth))
        r.fail(first, "the experiment code (columns " + codeColumns + ") is incomplete");
    const std::string year = columns(l1, x::kLine1, x::Year);
    if (!std::isdigit(static_cast<unsigned char>(year[0])) ||
        !std::isdigit(static_cast<unsigned char>(year[1])))
        r.fail(first, "the year of the experiment code (columns " +
                          std::to_string(cropfiles::start(x::kLine1, x::Year)) + "-" +
                          std::to_string(cropfiles::end(x::kLine1, x::Year)) + ") is \"" +
                          shown(year) + "\", not two digits");
    e.year = fullYear((year[0] - '0') * 10 + (year[1] - '0'));
    e.title = trim(columns(l1, x::kLine1, x::Title));

    // A file name of the record: blanks around it dropped; when given it must
    // be a plain name of the working directory that prints as it is.
    const auto fileName = [&](const std::string &line, int lineNo, const auto &table,
                              std::size_t field, const char *what, bool required) {
        const std::string name = trim(columns(line, table, field));
        const std::string where = described(table, field);
        if (name.empty()) {
            if (required)
                r.fail(lineNo, where + " names no " + what);
            return name;
        }
        if (!isPrintableName(name))
            r.fail(lineNo, "the " + std::string(what) + " \"" + shown(name) + "\" of " + where +
                               " holds a character that does not print; a file name must be "
                               "plain text");
        if (!isPlainFileName(name))
            r.fail(lineNo, "the " + std::string(what) + " \"" + shown(name) +
                               "\" must be a plain file name in the working directory");
        return name;
    };
    e.weatherFile = fileName(l1, first, x::kLine1, x::File1, "weather file", true);
    e.managementFile = fileName(l1, first, x::kLine1, x::File2, "crop-management file", false);
    e.soilFile = fileName(l2, first + 1, x::kLine2, x::File4, "soil profile", false);
    e.initialFile = fileName(l2, first + 1, x::kLine2, x::File5, "initial-conditions file", true);
    e.geneticsFile = fileName(l2, first + 1, x::kLine2, x::File6, "variety file", false);
    e.nitrogenFile = fileName(l2, first + 1, x::kLine2, x::File7, "nitrogen balance file", false);
    e.irrigationFile = fileName(l2, first + 1, x::kLine2, x::File8, "irrigation schedule", false);
    e.fertiliserFile = fileName(l2, first + 1, x::kLine2, x::File9, "fertiliser schedule", false);
    return e;
}

// ---- CROPMAN.sg8 ----------------------------------------------------------------

CropManagement readCropManagement(const TextFile &file) {
    const Reader r{file};
    if (file.lines.size() < 2)
        r.fail(0, "the file has " + std::to_string(file.lines.size()) +
                      " line(s); the management values are on line 2");
    namespace c = cropfiles::cropman;
    CropManagement m;
    // Every value is checked against its range before it is converted or used.
    const auto field = [&](std::size_t i, double lo, double hi, bool optional = false) {
        const std::string text = columns(file.lines[1], c::kValues, i);
        if (optional && trim(text).empty())
            return 0.0;
        return r.number(text, 2, described(c::kValues, i), lo, hi);
    };
    const auto whole = [&](std::size_t i, int lo, int hi) {
        return r.integer(columns(file.lines[1], c::kValues, i), 2, described(c::kValues, i), lo,
                         hi);
    };
    m.startDay = whole(c::StartDay, 1, 366);
    m.plantingDay = whole(c::PlantingDay, 1, 366);
    m.density = field(c::Density, 0.1, 100);
    m.rowSpacing = field(c::RowSpacing, 0, 999);
    m.plantingDepth = field(c::PlantingDepth, 0, 20);
    m.irrigation = static_cast<Irrigation>(whole(c::IrrigationOption, 1, 4));
    m.nitrogen = whole(c::NitrogenOption, 0, 1);
    m.irrigationEfficiency = field(c::IrrigationEfficiency, 0, 100, true);
    m.irrigationDepth = field(c::IrrigationDepth, -1e6, 1e6, true);
    m.irrigationUsable = field(c::UsableWater, 0, 100, true);
    return m;
}

// ---- genetics.sg9 ------------------------------------------------------------------

Genetics readGenetics(const TextFile &file) {
    const Reader r{file};
    int lineNo = 0;
    for (std::size_t i = 0; i < file.lines.size(); ++i)
        if (!isBlankLine(file.lines[i])) {
            lineNo = static_cast<int>(i) + 1;
            break;
        }
    if (lineNo == 0)
        r.fail(0, "the file is empty; it should hold one variety line");
    const std::string &line = file.lines[static_cast<std::size_t>(lineNo - 1)];
    const auto notAVarietyLine = [&] {
        r.fail(lineNo, "not a variety line: number, name, juvenile degree-days, optimal "
                       "photoperiod, speed of development, degree-days flowering to maturity "
                       "and two correction factors were expected");
    };

    // number, name, then the juvenile degree-days ("000.0") and the optimal
    // photoperiod ("00.00") written straight after the name, then four values
    // separated by blanks. Read from both ends, each character looked at a
    // fixed number of times.
    namespace gl = cropfiles::genetics;
    // digits before and after the point of the two values after the name
    constexpr std::size_t kP1Int =
        cropfiles::integerDigits(gl::kLine[gl::JuvenileDegreeDays].format);
    constexpr std::size_t kP1Dec = cropfiles::decimals(gl::kLine[gl::JuvenileDegreeDays].format);
    constexpr std::size_t kP2Int = cropfiles::integerDigits(gl::kLine[gl::Photoperiod].format);
    constexpr std::size_t kP2Dec = cropfiles::decimals(gl::kLine[gl::Photoperiod].format);
    const auto digit = [&](std::size_t i) {
        return std::isdigit(static_cast<unsigned char>(line[i])) != 0;
    };
    // a point and `d` decimals just before `stop` (the caller has checked
    // that the line holds that many characters there)
    const auto pointAndDecimals = [&](std::size_t stop, std::size_t d) {
        for (std::size_t k = 1; k <= d; ++k)
            if (!digit(stop - k))
                return false;
        return line[stop - d - 1] == '.';
    };
    std::size_t pos = 0;
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    const std::size_t numberStart = pos;
    while (pos < line.size() && digit(pos))
        ++pos;
    if (pos == numberStart || pos >= line.size() || !isBlank(line[pos]))
        notAVarietyLine();
    const std::string numberText = line.substr(numberStart, pos - numberStart);
    const std::size_t middleStart = pos + 1; // one blank after the number

    // The blank-separated values at the end.
    std::size_t end = line.size();
    std::string last[gl::kBlankSeparatedAtEnd];
    for (int k = int(gl::kBlankSeparatedAtEnd) - 1; k >= 0; --k) {
        while (end > middleStart && isBlank(line[end - 1]))
            --end;
        std::size_t start = end;
        while (start > middleStart && !isBlank(line[start - 1]))
            --start;
        if (start == end || start == middleStart)
            notAVarietyLine();
        last[k] = line.substr(start, end - start);
        end = start;
    }
    while (end > middleStart && isBlank(line[end - 1]))
        --end;
    // line[middleStart, end) is the name followed by the degree-days ("ddd.d")
    // and the photoperiod ("dd.dd"), blanks allowed between them. Of the ways
    // to read it, the one whose degree-days begin earliest (the shortest name)
    // counts; each value takes at most the digits of its pattern.
    std::size_t bestStart = std::string::npos, bestP1 = 0, bestP2 = 0;
    for (std::size_t p2Digits = kP2Int; p2Digits >= 1; --p2Digits) {
        // photoperiod: digits, point, decimals, ending at `end`
        if (end < middleStart + kP2Dec + 1 + p2Digits || !pointAndDecimals(end, kP2Dec))
            continue;
        std::size_t p2Start = end - kP2Dec - 1 - p2Digits;
        bool ok = true;
        for (std::size_t i = p2Start; i < end - kP2Dec - 1; ++i)
            ok = ok && digit(i);
        if (!ok)
            continue;
        std::size_t p1End = p2Start;
        while (p1End > middleStart && isBlank(line[p1End - 1]))
            --p1End;
        if (p1End < middleStart + kP1Dec + 2 || !pointAndDecimals(p1End, kP1Dec))
            continue;
        std::size_t p1Start = p1End - kP1Dec - 1;
        std::size_t p1Digits = 0;
        while (p1Digits < kP1Int && p1Start > middleStart && digit(p1Start - 1)) {
            --p1Start;
            ++p1Digits;
        }
        if (p1Digits == 0)
            continue;
        if (bestStart == std::string::npos || p1Start < bestStart) {
            bestStart = p1Start;
            bestP1 = p1End;
            bestP2 = p2Start;
        }
    }
    if (bestStart == std::string::npos)
        notAVarietyLine();

    const auto name = [](std::size_t field) { return std::string(gl::kLine[field].name); };
    const auto atEnd = [&](std::size_t field) -> const std::string & {
        return last[field - gl::Photoperiod - 1];
    };
    Genetics g;
    g.number = r.integer(numberText, lineNo, name(gl::VarietyNumber), 0, 999999);
    g.name = trim(line.substr(middleStart, bestStart - middleStart));
    g.juvenileDegreeDays =
        r.number(line.substr(bestStart, bestP1 - bestStart), lineNo, name(gl::JuvenileDegreeDays));
    g.optimalPhotoperiod =
        r.number(line.substr(bestP2, end - bestP2), lineNo, name(gl::Photoperiod));
    g.photoperiodDelay =
        r.number(atEnd(gl::SpeedOfDevelopment), lineNo, name(gl::SpeedOfDevelopment));
    g.fillDegreeDays =
        r.number(atEnd(gl::MaturityDegreeDays), lineNo, name(gl::MaturityDegreeDays));
    g.correction1 = r.number(atEnd(gl::Correction1), lineNo, name(gl::Correction1));
    g.correction2 = r.number(atEnd(gl::Correction2), lineNo, name(gl::Correction2));

    r.range(g.juvenileDegreeDays, 50, 999, lineNo, "degree-days shoot to juvenile");
    r.range(g.optimalPhotoperiod, 10, 20, lineNo, "optimal photoperiod (hours)");
    r.range(g.photoperiodDelay, 0, 999, lineNo, "speed of development");
    r.range(g.fillDegreeDays, 100, 1500, lineNo, "degree-days flowering to maturity");
    return g;
}

// ---- Soil -----------------------------------------------------------------------

SoilProfile readSoilProfile(const TextFile &file) {
    const Reader r{file};
    if (file.lines.size() < 2)
        r.fail(0, "needs a header line and a parameter line before the layers");
    SoilProfile p;
    p.fromFile = true;
    p.description = trim(file.lines[0]);
    // albedo, U (stage 1 evaporation), drainage coefficient, curve number, ...;
    // a parameter line too short to hold them leaves the defaults
    namespace sl = cropfiles::soil;
    const auto parameters = tokens(file.lines[1]);
    if (parameters.size() > sl::CurveNumber) {
        const double albedo = r.number(parameters[sl::Albedo], 2, "albedo", 0, 1);
        if (albedo > 0)
            p.albedo = albedo;
        p.stage1Limit =
            r.number(parameters[sl::Stage1Evaporation], 2, "U (stage 1 evaporation, mm)", 0, 50);
        // 0: a soil without a drainage coefficient drains at the default rate
        const double drainage = r.number(parameters[sl::Drainage], 2, "drainage coefficient", 0, 1);
        if (drainage > 0)
            p.drainage = drainage;
        // 0 stands for a soil without a curve number: no runoff
        p.curveNumber = r.number(parameters[sl::CurveNumber], 2, "runoff curve number", 0, 100);
        // the constants of root water uptake; 0 (or absent) leaves the default
        const auto optional = [&](std::size_t i, const char *what, double lo, double hi,
                                  double &value) {
            if (parameters.size() <= i)
                return;
            const double v = r.number(parameters[i], 2, what, 0, hi);
            if (v > 0) {
                r.range(v, lo, hi, 2, what);
                value = v;
            }
        };
        optional(sl::UptakeScale, "root water uptake scale (value 8)", 1e-5, 0.1, p.uptakeScale);
        optional(sl::UptakeSlope, "root water uptake slope (value 9)", 1, 500, p.uptakeSlope);
        optional(sl::UptakeRootTerm, "root water uptake root term (value 10)", 3, 20,
                 p.uptakeRootTerm);
        optional(sl::UptakeMax, "largest root water uptake (value 11)", 0.001, 0.5, p.uptakeMax);
    } else {
        p.surfaceDefaults = true;
    }
    bool ended = false;
    for (std::size_t i = 2; i < file.lines.size() && !ended; ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const auto t = tokens(file.lines[i]);
        if (t.empty())
            continue;
        if (isEndLine(t)) {
            ended = true;
            break;
        }
        if (t.size() <= sl::BulkDensity)
            r.fail(lineNo, "a layer line needs depth, LL, DUL, SAT, SWINIT, WR and BD");
        SoilLayer l;
        l.thickness = r.number(t[sl::Thickness], lineNo, "layer depth");
        l.ll = r.number(t[sl::LowerLimit], lineNo, "LL");
        l.dul = r.number(t[sl::DrainedUpperLimit], lineNo, "DUL");
        l.sat = r.number(t[sl::Saturation], lineNo, "SAT");
        l.swInit = r.number(t[sl::InitialWater], lineNo, "SWINIT");
        l.wr = r.number(t[sl::RootWeighting], lineNo, "WR (root weighting)", 0, 1);
        l.bd = r.number(t[sl::BulkDensity], lineNo, "BD");
        r.range(l.thickness, 1, 500, lineNo, "layer depth (cm)");
        r.range(l.ll, 0, 0.9, lineNo, "LL");
        r.range(l.sat, 0.01, 1, lineNo, "SAT");
        if (!(l.ll < l.dul && l.dul <= l.sat))
            r.fail(lineNo, "water limits must satisfy LL < DUL <= SAT");
        if (l.bd <= 0)
            l.bd = 1.3; // a profile without bulk density
        r.range(l.bd, 0.1, 3, lineNo, "BD (g/cm3)");
        p.layers.push_back(l);
    }
    if (!ended)
        r.fail(static_cast<int>(file.lines.size()), "the profile has no end line (-1)");
    if (p.layers.empty())
        r.fail(0, "the profile has no layers");
    return p;
}

SoilProfile defaultSoilProfile() {
    SoilProfile p;
    p.description = "no sprofile.sg2: default loam, 150 cm";
    const double thickness[] = {15, 15, 30, 30, 30, 30};
    const double rootWeight[] = {1.0, 0.8, 0.55, 0.35, 0.2, 0.12};
    for (std::size_t i = 0; i < std::size(thickness); ++i)
        p.layers.push_back({thickness[i], 0.12, 0.28, 0.40, 0.28, 1.35, rootWeight[i]});
    return p;
}

std::vector<InitialLayer> readInitialConditions(const TextFile &file) {
    const Reader r{file};
    if (file.lines.empty())
        r.fail(0, "the file is empty; the layer lines follow its first line");
    std::vector<InitialLayer> layers;
    for (std::size_t i = 1; i < file.lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const auto t = tokens(file.lines[i]);
        if (t.empty())
            continue;
        if (isEndLine(t))
            break;
        namespace il = cropfiles::initial;
        const auto name = [](std::size_t field) { return std::string(il::kLayer[field].name); };
        if (t.size() <= il::Water)
            r.fail(lineNo, "a layer line needs the layer depth and the initial water");
        InitialLayer l;
        l.thickness = r.number(t[il::Thickness], lineNo, name(il::Thickness));
        l.water = r.number(t[il::Water], lineNo, name(il::Water));
        if (t.size() > il::Ammonium)
            l.nh4 = r.number(t[il::Ammonium], lineNo, name(il::Ammonium));
        if (t.size() > il::Nitrate)
            l.no3 = r.number(t[il::Nitrate], lineNo, name(il::Nitrate));
        r.range(l.thickness, 1, 500, lineNo, "layer depth (cm)");
        r.range(l.water, 0, 1, lineNo, "initial water (cm3/cm3)");
        r.range(l.nh4, 0, 1000, lineNo, "ammonium (ppm)");
        r.range(l.no3, 0, 1000, lineNo, "nitrate (ppm)");
        layers.push_back(l);
    }
    return layers;
}

// ---- Weather ------------------------------------------------------------------------

Weather readWeather(const TextFile &file) {
    const Reader r{file};
    Weather w;
    w.fileName = file.name;
    if (file.lines.empty())
        r.fail(0, "the file is empty");
    namespace wl = cropfiles::weather;
    const auto head = tokens(file.lines[0]);
    if (head.size() > wl::Latitude) {
        w.latitude = r.number(head[wl::Latitude], 1, "latitude");
        r.range(w.latitude, -66, 66, 1, "latitude");
        w.hasLatitude = true;
    }
    for (std::size_t i = 1; i < file.lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        auto t = tokens(file.lines[i]);
        if (t.empty())
            continue;
        // The radiation's integer digits before its point, which tell it from
        // the day of year written straight before it.
        constexpr std::size_t kRadiationDigits =
            cropfiles::integerDigits(wl::kDay[wl::Radiation].format);
        std::string_view dayText, radText;
        if (t.size() == wl::kDay.size() - 1) {
            // day of year and radiation are written without a blank between them
            const std::string_view glued = t[wl::Day];
            const auto point = glued.find('.');
            if (point == std::string::npos || point < kRadiationDigits + 1)
                r.fail(lineNo,
                       "\"" + shown(glued) + "\" is not a day of year followed by the radiation");
            dayText = glued.substr(0, point - kRadiationDigits);
            radText = glued.substr(point - kRadiationDigits);
        } else if (t.size() == wl::kDay.size()) {
            dayText = t[wl::Day];
            radText = t[wl::Radiation];
            t.erase(t.begin() + wl::Radiation);
        } else {
            r.fail(lineNo, "expected code, year, day and radiation, maximum and minimum "
                           "temperature, rain");
        }
        // from here on the day and the radiation are one value of `t`
        const auto after = [&](std::size_t field) -> std::string_view { return t[field - 1]; };
        const int yearField = r.integer(t[wl::Year], lineNo, "year", 0, 9999);
        const Date d{fullYear(yearField), r.integer(dayText, lineNo, "day of year", 1, 366)};
        if (d.doy > daysInYear(d.year))
            r.fail(lineNo, "day of year " + std::to_string(d.doy) + " does not exist in " +
                               std::to_string(d.year));
        WeatherDay day;
        day.line = lineNo;
        day.radiation = r.number(radText, lineNo, "radiation");
        day.tmax = r.number(after(wl::Maximum), lineNo, "maximum temperature");
        day.tmin = r.number(after(wl::Minimum), lineNo, "minimum temperature");
        day.rain = r.number(after(wl::Rain), lineNo, "rain");
        r.range(day.radiation, 0, 60, lineNo, "radiation (MJ/m2)");
        r.range(day.tmax, -60, 60, lineNo, "maximum temperature");
        r.range(day.tmin, -60, 60, lineNo, "minimum temperature");
        r.range(day.rain, 0, 1000, lineNo, "rain (mm)");
        if (day.tmin > day.tmax)
            r.fail(lineNo, "the minimum temperature is above the maximum");
        if (!w.days.emplace(d, day).second)
            r.fail(lineNo, "day " + std::to_string(d.doy) + " of " + std::to_string(d.year) +
                               " is already on line " + std::to_string(w.days[d].line));
    }
    if (w.days.empty())
        r.fail(0, "the file holds no weather days");
    return w;
}

// ---- Schedules ---------------------------------------------------------------------------

std::vector<ScheduleEvent> readSchedule(const TextFile &file) {
    const Reader r{file};
    std::vector<ScheduleEvent> events;
    for (std::size_t i = 1; i < file.lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const auto t = tokens(file.lines[i]);
        if (t.empty())
            continue;
        if (isEndLine(t))
            break;
        namespace sc = cropfiles::schedule;
        if (t.size() <= sc::Amount)
            r.fail(lineNo, "an event needs a day of year and an amount");
        ScheduleEvent e;
        e.doy = r.integer(t[sc::Day], lineNo, "day of year", 1, 366);
        e.amount = r.number(t[sc::Amount], lineNo, "amount", 0, 10000);
        events.push_back(e);
    }
    return events;
}

// ---- The inputs of a run -----------------------------------------------------------------

bool DirectorySource::has(const std::string &name) const {
    return !findFileNoCase(m_dir, name).empty();
}

TextFile DirectorySource::read(const std::string &name) const {
    return readTextFile(m_dir, name);
}

void MemorySource::add(std::string name, std::string bytes) {
    m_files.emplace_back(std::move(name), std::move(bytes));
}

const std::pair<std::string, std::string> *MemorySource::find(const std::string &name) const {
    const std::pair<std::string, std::string> *best = nullptr;
    const std::string wanted = lower(name);
    for (const auto &f : m_files) {
        if (f.first == name)
            return &f;
        if (lower(f.first) == wanted && (!best || f.first < best->first))
            best = &f;
    }
    return best;
}

bool MemorySource::has(const std::string &name) const {
    return find(name) != nullptr;
}

TextFile MemorySource::read(const std::string &name) const {
    const auto *f = find(name);
    if (!f)
        throw InputError(name, 0, "file not found in the working directory");
    TextFile t = textFromBytes(name, f->second);
    t.path = f->first;
    return t;
}

ModelInputs readInputs(const InputSource &source) {
    ModelInputs in;
    namespace cf = cropfiles;
    in.experiment = readLastExperiment(source.read(std::string(cf::experiment::kFile)));
    const Experiment &e = in.experiment;
    // A file the experiment names is read under that name; one it leaves
    // unnamed under its usual name.
    const auto named = [](const std::string &name, std::string_view usual) {
        return name.empty() ? std::string(usual) : name;
    };
    in.management = readCropManagement(source.read(named(e.managementFile, cf::cropman::kFile)));
    in.genetics = readGenetics(source.read(named(e.geneticsFile, cf::genetics::kFile)));
    // A variety file written before the correction factors acted may hold 0
    // for them: a variety without leaves or panicle is none, so a factor of
    // 0 is taken as not given and the value the leaf constants describe is
    // used, as the outputs say.
    const auto given = [&](double &factor, double usual, const char *what) {
        if (factor > 0)
            return;
        factor = usual;
        char value[16];
        std::snprintf(value, sizeof value, "%.1f", usual);
        in.notes.push_back(in.genetics.name + ": no " + what + " (correction factor 0): " + value +
                           " is used");
    };
    given(in.genetics.correction1, kLeafSizeScalerOfConstants, "leaf-size scaler");
    given(in.genetics.correction2, kPanicleScalerOfConstants, "panicle scaler");

    if (!e.soilFile.empty() || source.has(std::string(cf::soil::kFile))) {
        const std::string soilName = named(e.soilFile, cf::soil::kFile);
        in.soil = readSoilProfile(source.read(soilName));
        if (in.soil.surfaceDefaults)
            in.notes.push_back(soilName + ", line 2 gives no U and curve number: U 6 mm and "
                                          "curve number 75 are used");
    } else {
        in.soil = defaultSoilProfile();
        in.notes.push_back("no sprofile.sg2: the default soil profile is used");
    }
    in.initial = readInitialConditions(source.read(e.initialFile));
    in.weather = readWeather(source.read(e.weatherFile));
    if (!in.weather.hasLatitude)
        in.notes.push_back("the weather file gives no latitude: " +
                           std::to_string(static_cast<int>(kDefaultLatitude)) +
                           " degrees north is used");

    // Files only some options need: absent is fine while the options leave
    // them unused.
    if (in.management.irrigation == Irrigation::Schedule)
        in.irrigationEvents =
            readSchedule(source.read(named(e.irrigationFile, cf::schedule::kIrrigationFile)));
    if (in.management.nitrogen == 1) {
        if (!e.nitrogenFile.empty())
            source.read(e.nitrogenFile); // must be there; its residues are not modelled
        const std::string fert = named(e.fertiliserFile, cf::schedule::kFertiliserFile);
        if (!e.fertiliserFile.empty() || source.has(fert))
            in.fertiliserEvents = readSchedule(source.read(fert));
        else
            in.notes.push_back("no fert.sg7: no fertiliser is applied");
    }
    return in;
}

ModelInputs readInputs(const std::string &dir) {
    return readInputs(DirectorySource(dir));
}

} // namespace sorghumsim
