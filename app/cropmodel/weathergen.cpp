#include "cropmodel/weathergen.h"

#include "base/numbers.h"
#include "base/usererror.h"
#include "cropmodel/filelayout.h"
#include "data/database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace zarn::cropmodel {

namespace {

const QString kGeneratorTitle = QStringLiteral("Weather Generator");

// A day with every value a number (a stored text that is not one reads as NaN).
bool isComplete(const DailyWeather &d) {
    return std::isfinite(d.maximum) && std::isfinite(d.minimum) && std::isfinite(d.rainfall) &&
           std::isfinite(d.radiation);
}

bool isWet(const DailyWeather &d) {
    return d.rainfall >= kWetDayRain;
}

// Our own draws from the generator's 64-bit words, so that a seed gives the
// same days with any standard library.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : m_engine(seed) {}

    double uniform() { // (0, 1)
        return (static_cast<double>(m_engine() >> 11) + 0.5) * 0x1.0p-53;
    }
    double normal() { // Marsaglia's polar method
        if (m_haveSpare) {
            m_haveSpare = false;
            return m_spare;
        }
        double u = 0, v = 0, s = 0;
        do {
            u = 2 * uniform() - 1;
            v = 2 * uniform() - 1;
            s = u * u + v * v;
        } while (s >= 1 || s == 0);
        const double f = std::sqrt(-2 * std::log(s) / s);
        m_spare = v * f;
        m_haveSpare = true;
        return u * f;
    }
    double gamma(double shape) { // Marsaglia and Tsang (2000), scale 1
        if (shape < 1)
            return gamma(shape + 1) * std::pow(uniform(), 1 / shape);
        const double d = shape - 1.0 / 3, c = 1 / std::sqrt(9 * d);
        for (;;) {
            double x = 0, v = 0;
            do {
                x = normal();
                v = 1 + c * x;
            } while (v <= 0);
            v = v * v * v;
            const double u = uniform();
            if (std::log(u) < 0.5 * x * x + d - d * v + d * std::log(v))
                return d * v;
        }
    }

private:
    std::mt19937_64 m_engine;
    bool m_haveSpare = false;
    double m_spare = 0;
};

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix multiply(const Matrix &x, const Matrix &y) {
    Matrix r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += x[i][k] * y[k][j];
    return r;
}

Matrix transpose(const Matrix &x) {
    Matrix r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = x[j][i];
    return r;
}

bool invert(const Matrix &m, Matrix &out) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::abs(det) < 1e-9)
        return false;
    out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return true;
}

// Lower-triangular L with L L' = m; false when m is not positive definite.
bool cholesky(const Matrix &m, Matrix &l) {
    l = Matrix{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j <= i; ++j) {
            double sum = m[i][j];
            for (int k = 0; k < j; ++k)
                sum -= l[i][k] * l[j][k];
            if (i == j) {
                if (sum <= 1e-9)
                    return false;
                l[i][i] = std::sqrt(sum);
            } else {
                l[i][j] = sum / l[j][j];
            }
        }
    return true;
}

struct Moments {
    double n = 0, sum = 0, sumSquares = 0;
    void add(double x) {
        n += 1;
        sum += x;
        sumSquares += x * x;
    }
    double mean() const { return n > 0 ? sum / n : 0; }
    double sd() const {
        if (n < 2)
            return 0;
        return std::sqrt(std::max(0.0, (sumSquares - sum * sum / n) / (n - 1)));
    }
};

} // namespace

QList<DailyWeather> ReadSiteWeather(const QString &databasePath, const QString &institute,
                                    const QString &site) {
    return ReadDailyWeather(databasePath, institute, site, QDate(1930, 1, 1), QDate(2029, 12, 31));
}

QList<int> CompleteYears(const QList<DailyWeather> &days) {
    std::map<int, int> counts;
    for (const DailyWeather &d : days)
        if (isComplete(d))
            ++counts[d.date.year()];
    QList<int> years;
    for (const auto &[year, count] : counts)
        if (count == QDate(year, 1, 1).daysInYear())
            years << year;
    return years;
}

WeatherParameters EstimateWeatherParameters(const QList<DailyWeather> &stored,
                                            const QString &siteName) {
    QList<DailyWeather> days; // the days with every value, in date order
    days.reserve(stored.size());
    for (const DailyWeather &d : stored)
        if (isComplete(d))
            days << d;
    if (CompleteYears(days).isEmpty())
        throw UserError(kGeneratorTitle,
                        QStringLiteral("The site %1 has no whole year of stored daily weather "
                                       "(%2 days stored); import a station file of at least one "
                                       "whole year first.")
                            .arg(siteName)
                            .arg(days.size()));
    WeatherParameters p;
    std::array<double, 12> wetAfterDry{}, dryDays{}, wetAfterWet{}, wetDays{};
    std::array<double, 12> rainSum{}, logRainSum{}, rainCount{};
    std::array<std::array<std::array<Moments, 3>, 2>, 12> moments;
    double largestRadiation = 0;
    for (qsizetype i = 0; i < days.size(); ++i) {
        const DailyWeather &d = days[i];
        const int m = d.date.month() - 1;
        const bool wet = isWet(d);
        if (i > 0 && days[i - 1].date.addDays(1) == d.date) {
            if (isWet(days[i - 1])) {
                wetDays[m] += 1;
                wetAfterWet[m] += wet ? 1 : 0;
            } else {
                dryDays[m] += 1;
                wetAfterDry[m] += wet ? 1 : 0;
            }
        }
        if (wet) {
            rainSum[m] += d.rainfall;
            logRainSum[m] += std::log(d.rainfall);
            rainCount[m] += 1;
        }
        const double values[3] = {d.maximum, d.minimum, d.radiation};
        for (int v = 0; v < 3; ++v)
            moments[m][wet ? 1 : 0][v].add(values[v]);
        largestRadiation = std::max(largestRadiation, d.radiation);
    }
    p.radiationCeiling = largestRadiation > 0 ? largestRadiation * 1.1 : 40;

    for (int m = 0; m < 12; ++m) {
        MonthParameters &mp = p.months[m];
        mp.pWetAfterDry = dryDays[m] > 0 ? wetAfterDry[m] / dryDays[m] : 0;
        mp.pWetAfterWet = wetDays[m] > 0 ? wetAfterWet[m] / wetDays[m] : mp.pWetAfterDry;
        if (rainCount[m] > 0) {
            const double mean = rainSum[m] / rainCount[m];
            const double a = std::log(mean) - logRainSum[m] / rainCount[m];
            // Thom (1958): alpha = (1 + sqrt(1 + 4A/3)) / 4A; one wet day or
            // equal amounts (A = 0) give an exponential distribution.
            mp.rainShape = a > 1e-6 ? (1 + std::sqrt(1 + 4 * a / 3)) / (4 * a) : 1;
            mp.rainShape = std::clamp(mp.rainShape, 0.2, 20.0);
            mp.rainScale = mean / mp.rainShape;
        }
        for (int v = 0; v < 3; ++v) {
            Moments all;
            all.n = moments[m][0][v].n + moments[m][1][v].n;
            all.sum = moments[m][0][v].sum + moments[m][1][v].sum;
            all.sumSquares = moments[m][0][v].sumSquares + moments[m][1][v].sumSquares;
            for (int w = 0; w < 2; ++w) {
                // Too few days of one kind in a month: the month's own values.
                const Moments &own = moments[m][w][v].n >= 3 ? moments[m][w][v] : all;
                mp.mean[w][v] = own.mean();
                mp.sd[w][v] = own.sd();
            }
        }
    }

    // Residuals of consecutive days, standardised by their month and kind.
    const auto residual = [&p](const DailyWeather &d, int v) {
        const MonthParameters &mp = p.months[d.date.month() - 1];
        const int w = isWet(d) ? 1 : 0;
        const double values[3] = {d.maximum, d.minimum, d.radiation};
        return mp.sd[w][v] > 0 ? (values[v] - mp.mean[w][v]) / mp.sd[w][v] : 0.0;
    };
    Matrix m0{}, m1{};
    double pairs = 0, singles = 0;
    for (qsizetype i = 0; i < days.size(); ++i) {
        std::array<double, 3> now{};
        for (int v = 0; v < 3; ++v)
            now[v] = residual(days[i], v);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m0[r][c] += now[r] * now[c];
        singles += 1;
        if (i > 0 && days[i - 1].date.addDays(1) == days[i].date) {
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    m1[r][c] += now[r] * residual(days[i - 1], c);
            pairs += 1;
        }
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            m0[r][c] /= singles;
            m1[r][c] = pairs > 0 ? m1[r][c] / pairs : 0;
        }
    // A = M1 M0^-1, B B' = M0 - A M1' (Matalas 1967, as used by Richardson
    // 1981). Where the stored days give no positive-definite B B', the
    // variables are taken as independent, each with its own lag-1
    // autocorrelation.
    Matrix inverse{}, l{};
    bool solved = invert(m0, inverse);
    if (solved) {
        p.a = multiply(m1, inverse);
        Matrix c = multiply(p.a, transpose(m1));
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                c[r][k] = m0[r][k] - c[r][k];
        solved = cholesky(c, l);
        p.b = l;
    }
    if (!solved) {
        p.a = Matrix{};
        p.b = Matrix{};
        for (int v = 0; v < 3; ++v) {
            const double rho = m0[v][v] > 0 ? std::clamp(m1[v][v] / m0[v][v], -0.95, 0.95) : 0;
            p.a[v][v] = rho;
            p.b[v][v] = std::sqrt(1 - rho * rho);
        }
    }
    return p;
}

QList<DailyWeather> GenerateWeather(const WeatherParameters &parameters, int firstYear, int years,
                                    std::uint64_t seed) {
    Draws draws(seed);
    QList<DailyWeather> out;
    const QDate first(firstYear, 1, 1);
    const QDate end(firstYear + std::max(0, years), 1, 1);
    out.reserve(first.daysTo(end));
    bool wetYesterday = false;
    std::array<double, 3> chi{};
    for (QDate date = first; date < end; date = date.addDays(1)) {
        const MonthParameters &mp = parameters.months[date.month() - 1];
        DailyWeather d;
        d.date = date;
        const double pWet = wetYesterday ? mp.pWetAfterWet : mp.pWetAfterDry;
        const bool wet = draws.uniform() < pWet && mp.rainScale > 0;
        if (wet)
            d.rainfall = std::max(kWetDayRain,
                                  std::round(draws.gamma(mp.rainShape) * mp.rainScale * 10) / 10);
        wetYesterday = wet;

        std::array<double, 3> e{};
        for (double &x : e)
            x = draws.normal();
        std::array<double, 3> next{};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                next[r] += parameters.a[r][c] * chi[c] + parameters.b[r][c] * e[c];
        }
        chi = next;
        const int w = wet ? 1 : 0;
        d.maximum = mp.mean[w][0] + mp.sd[w][0] * chi[0];
        d.minimum = mp.mean[w][1] + mp.sd[w][1] * chi[1];
        if (d.minimum > d.maximum - 0.1) // a day's minimum stays below its maximum
            std::swap(d.minimum, d.maximum);
        if (d.minimum > d.maximum - 0.1)
            d.minimum = d.maximum - 0.1;
        d.radiation = std::clamp(mp.mean[w][2] + mp.sd[w][2] * chi[2], 0.1 * mp.mean[w][2],
                                 parameters.radiationCeiling);
        d.radiation = std::max(d.radiation, 0.1);
        out << d;
    }
    return out;
}

QString WeatherFileLine(const QString &code, const QDate &labelled, const DailyWeather &day) {
    namespace wl = cropfiles::weather;
    const auto formatted = [](double value, std::size_t field) {
        return FormatNumber(value, layoutText(wl::kDay[field].format));
    };
    return composeLine(
        wl::kDay,
        {code, QString::number(labelled.year() % 100), QString::number(labelled.dayOfYear()),
         formatted(day.radiation, wl::Radiation), formatted(day.maximum, wl::Maximum),
         formatted(day.minimum, wl::Minimum), formatted(day.rainfall, wl::Rain)});
}

} // namespace zarn::cropmodel
