#pragma once
// The texts of a chart that a reader takes numbers from: tick values with
// thousands separators and a unit, where the ticks fall, category labels
// broken over lines instead of cut, and the calendar date of a day of the
// year. GUI-free, so the rules are tested without a window; the windows draw
// them through base/windows/chartaxes.h.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace zarn {

// Ticks of a value axis: round steps (1, 2 or 5 times a power of ten) from
// `first` to `last`, `count` of them, shown with `decimals` decimals.
struct Ticks {
    double first = 0;
    double last = 1;
    double step = 1;
    int count = 2;
    int decimals = 0;
};

// Round ticks covering lo..hi with at most `maxTicks` ticks (at least 2). A
// range of one value or an inverted one is widened around it; values that
// are not numbers give the ticks of 0..1.
Ticks NiceTicks(double lo, double hi, int maxTicks = 6);

// "556,866", "-1,250.5", "12.5 t/ha", "R 12,000": the value rounded to
// `decimals`, thousands grouped by ',', the decimal mark '.', "-0" shown as
// "0". A currency (a unit given as `prefix`) goes before the number, any
// other unit after it.
QString TickLabel(double value, int decimals, const QString &unit = QString(),
                  bool unitBefore = false);

// The unit of a heading: the text inside its last parentheses ("Rain (mm)"
// -> "mm"); "" when it has none.
QString UnitOfHeading(const QString &heading);

// A category label broken into lines of at most `width` characters at its
// blanks and after " / " and ", " separators, for axes that would cut it
// ("100 / none / 12/m2" -> "100 /\nnone /\n12/m2"). A word longer than
// `width` stays whole on its line.
QString WrappedLabel(const QString &label, int width);

// The calendar date of day `day` (1 = 1 January) of `year`; none when the
// day is outside the year (day 366 of a common year is none).
std::optional<QDate> DateOfDay(int year, int day);

// "1 Apr" (day 92 of 1996); "" when the day is outside the year.
QString DayDateText(int year, int day);

// A day of the year typed as a number ("92") or as a date of `year`: "1 Apr",
// "1 April", "1/4" or "1.4" (day first), "1996-04-01". None when it is
// neither, when the day is outside the year, or when an ISO date names
// another year.
std::optional<int> DayOfYearFromText(const QString &text, int year);

// A list of days typed with commas ("92, 1 May, 1/6"): every item that is a
// date of `year` becomes its day of the year ("92, 122, 153"); items that are
// neither stay as typed, for the reader of the list to refuse by name.
QString DaysFromDates(const QString &list, int year);

// The dates of the days of such a list ("1 Apr, 1 May 1996"); "" when no item
// is a day of the year.
QString DatesOfDays(const QString &list, int year);

// What a day-of-year field of a designed window says in its tooltip: "Day 92
// of 1996 is 1 Apr 1996." for the texts of the day and year fields (a year
// of two digits as FullYear); "" when either is no number or the day is
// outside the year.
QString DayOfYearTip(const QString &dayText, const QString &yearText);

// The year of a two-digit year of an experiment code: 50-99 the 1900s, 00-49
// the 2000s.
int FullYear(int twoDigits);

} // namespace zarn
