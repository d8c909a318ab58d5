#pragma once
// The two-digit years of the crop-model files, experiment codes and stored
// weather: the one rule that turns them into calendar years, shared by the
// application and the crop model so that both read the same season.

namespace cropfiles {

// Two-digit years below this are of the 2000s, the others of the 1900s.
inline constexpr int kCenturyPivot = 50;

// The calendar year of a two-digit year (0-99): 00-49 are 2000-2049, 50-99
// are 1950-1999. A year of three or more digits is returned as it is.
constexpr int fullYear(int twoDigitYear) {
    if (twoDigitYear < 0 || twoDigitYear >= 100)
        return twoDigitYear;
    return twoDigitYear < kCenturyPivot ? 2000 + twoDigitYear : 1900 + twoDigitYear;
}

static_assert(fullYear(96) == 1996 && fullYear(0) == 2000 && fullYear(49) == 2049 &&
              fullYear(50) == 1950 && fullYear(2026) == 2026);

} // namespace cropfiles
