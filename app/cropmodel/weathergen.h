#pragma once
// Daily weather for many seasons: a site's stored days (table CeresWeather),
// and a stochastic weather generator of the Richardson kind that makes any
// number of years with the statistics of those days.
//
// The generator (see app/cropmodel/README.md for its equations and
// sources), month by month:
//  - wet or dry day: a first-order Markov chain, P(wet | dry yesterday) and
//    P(wet | wet yesterday);
//  - rain of a wet day: a two-parameter gamma distribution, shape and scale
//    estimated by Thom's maximum-likelihood approximation;
//  - maximum and minimum temperature and solar radiation: a mean and a
//    standard deviation for wet days and for dry days, and the three
//    standardised residuals follow a multivariate first-order autoregressive
//    process chi(t) = A chi(t-1) + B e(t) whose A and B come from the lag-0
//    and lag-1 correlations of the stored residuals.
// Random numbers come from std::mt19937_64 with our own uniform, normal and
// gamma draws, so the same parameters and seed give the same days everywhere.

#include "cropmodel/weather.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

namespace zarn::cropmodel {

// Every day the site has stored in CeresWeather (years 1930-2029, as the
// two-digit years are read), in date order; ReadDailyWeather over them.
QList<DailyWeather> ReadSiteWeather(const QString &databasePath, const QString &institute,
                                    const QString &site);

// The calendar years of `days` that hold every one of their days with every
// value a number.
QList<int> CompleteYears(const QList<DailyWeather> &days);

// Rain of at least this much makes a day wet (the stored precision).
inline constexpr double kWetDayRain = 0.1;

struct MonthParameters {
    double pWetAfterDry = 0;
    double pWetAfterWet = 0;
    double rainShape = 1; // gamma shape (alpha)
    double rainScale = 0; // gamma scale (beta), mm
    // Means and standard deviations of tmax, tmin, radiation on dry [0] and
    // wet [1] days.
    std::array<std::array<double, 3>, 2> mean{};
    std::array<std::array<double, 3>, 2> sd{};
};

struct WeatherParameters {
    std::array<MonthParameters, 12> months;
    // The autoregressive matrices of the residuals (tmax, tmin, radiation).
    std::array<std::array<double, 3>, 3> a{};
    std::array<std::array<double, 3>, 3> b{};
    double radiationCeiling = 40; // MJ/m2/day: no generated day exceeds the largest stored * 1.1
};

// Estimates the parameters from stored days. Fewer than 365 days in one
// complete calendar year is a UserError saying so (`siteName` names the site).
WeatherParameters EstimateWeatherParameters(const QList<DailyWeather> &days,
                                            const QString &siteName);

// `years` whole calendar years from `firstYear`, drawn with `seed`.
QList<DailyWeather> GenerateWeather(const WeatherParameters &parameters, int firstYear, int years,
                                    std::uint64_t seed);

// One line of a CERES daily weather file for `day`, written under the date
// `labelled` (its two-digit year and day of year), in the form the weather
// generation writes: code, year, day of year followed by the radiation,
// maximum, minimum and rain, each by its pattern (cropfiles::weather).
QString WeatherFileLine(const QString &code, const QDate &labelled, const DailyWeather &day);

} // namespace zarn::cropmodel
