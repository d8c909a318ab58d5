#include "processing/seasonal.h"

#include "base/csvfile.h"
#include "base/messages.h"
#include "base/numbers.h"
#include "base/textfiles.h"
#include "base/usererror.h"
#include "cropfiles/layouts.h"
#include "cropmodel/editors.h"
#include "cropmodel/inputfiles.h"
#include "cropmodel/modeloutput.h"
#include "data/database.h"
#include "data/schema.h"
#include "processing/calculation.h"
#include "processing/costaccounts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

namespace zarn::processing {

using cropmodel::DailyWeather;

namespace {

[[noreturn]] void seasonalError(const QString &text) {
    throw UserError(kSeasonalTitle, text);
}

bool sameText(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString irrigationText(bool irrigated) {
    return irrigated ? QStringLiteral("automatic") : QStringLiteral("none");
}

// The value of one factor, checked, applied to a treatment.
void applyLevel(Treatment &t, SeasonFactor factor, const QString &text,
                const QStringList &varieties) {
    const QString value = text.trimmed();
    const auto bad = [&](const QString &why) {
        seasonalError(QStringLiteral("The %1 value \"%2\" cannot be used: %3.")
                          .arg(FactorName(factor).toLower(), printable(value), why));
    };
    bool ok = false;
    switch (factor) {
    case SeasonFactor::SowingDay: {
        const int day = value.toInt(&ok);
        if (!ok || day < 1 || day > 366)
            bad(QStringLiteral("a sowing day is a day of the year from 1 to 366"));
        t.sowingDay = day;
        t.label += QStringLiteral("Sowing day %1").arg(day);
        break;
    }
    case SeasonFactor::Density: {
        const double density = value.toDouble(&ok);
        // The model grows a stand of 0.1 plants per m2 or more; a thinner
        // one would make every season fail.
        if (!ok || !(density >= kMinDensity) || density > kMaxDensity)
            bad(QStringLiteral("a plant density is a number of plants per m2 from %1 to %2")
                    .arg(kMinDensity)
                    .arg(kMaxDensity));
        t.density = density;
        t.label += QStringLiteral("Density %1").arg(PlainDecimal(density));
        break;
    }
    case SeasonFactor::Irrigation:
        if (sameText(value, QStringLiteral("none")))
            t.irrigated = false;
        else if (sameText(value, QStringLiteral("automatic")))
            t.irrigated = true;
        else
            bad(QStringLiteral("irrigation is \"none\" or \"automatic\""));
        t.label += QStringLiteral("Irrigation ") + irrigationText(*t.irrigated);
        break;
    case SeasonFactor::Variety: {
        const auto found = std::find_if(varieties.begin(), varieties.end(),
                                        [&](const QString &v) { return sameText(v, value); });
        if (found == varieties.end())
            bad(QStringLiteral("no variety of table Variety has this name"));
        t.variety = *found;
        t.label += *found;
        break;
    }
    case SeasonFactor::None:
        break;
    }
}

QString readFirstLine(const QString &dir, const QString &name, const QString &what) {
    const QStringList lines = readLines(dir, name, what);
    return lines.isEmpty() ? QString() : lines.first();
}

// A file of a season's scratch directory: written plainly (no temporary file
// and no flush to disk), since the directory is private to the season and
// removed with it.
void writeScratchFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
        !f.flush())
        seasonalError(QStringLiteral("The season's file %1 cannot be written: %2")
                          .arg(path, f.errorString()));
}

// Linear interpolation between order statistics (type 7 of Hyndman and Fan).
double quantile(const QList<double> &sorted, double p) {
    if (sorted.isEmpty())
        return 0;
    const double h = (sorted.size() - 1) * p;
    const qsizetype lo = static_cast<qsizetype>(std::floor(h));
    const qsizetype hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (h - lo) * (sorted[hi] - sorted[lo]);
}

QSqlQuery run(const db::Database &database, const QString &sql, const QVariantList &binds,
              const QString &what) {
    return db::runQuery(database, sql, binds,
                        QStringLiteral("%1 in %2 failed").arg(what, database.path()));
}

// The columns of a season's own quantities and full cost.
const char *const kCostColumns[] = {"Irrigation", "Nitrogen", "FullCost", "Margin"};

// Treatments are stored as one line each: label, then the set values.
QString treatmentText(const Treatment &t) {
    QStringList parts{t.label};
    parts << (t.sowingDay ? QString::number(*t.sowingDay) : QString());
    parts << t.variety.value_or(QString());
    parts << (t.irrigated ? irrigationText(*t.irrigated) : QString());
    parts << (t.density ? PlainDecimal(*t.density) : QString());
    return parts.join(u'\t');
}

Treatment treatmentOfText(const QString &text) {
    const QStringList parts = text.split(u'\t');
    Treatment t;
    t.label = parts.value(0);
    if (!parts.value(1).isEmpty())
        t.sowingDay = parts.value(1).toInt();
    if (!parts.value(2).isEmpty())
        t.variety = parts.value(2);
    if (!parts.value(3).isEmpty())
        t.irrigated = parts.value(3) == QStringLiteral("automatic");
    if (!parts.value(4).isEmpty())
        t.density = parts.value(4).toDouble();
    return t;
}

} // namespace

// ---- treatments ----------------------------------------------------------------------

QString FactorName(SeasonFactor factor) {
    switch (factor) {
    case SeasonFactor::SowingDay:
        return QStringLiteral("Sowing day");
    case SeasonFactor::Variety:
        return QStringLiteral("Variety");
    case SeasonFactor::Irrigation:
        return QStringLiteral("Irrigation");
    case SeasonFactor::Density:
        return QStringLiteral("Plant density");
    case SeasonFactor::None:
        break;
    }
    return QStringLiteral("(none)");
}

SeasonFactor FactorOfName(const QString &name) {
    for (SeasonFactor f : {SeasonFactor::SowingDay, SeasonFactor::Variety, SeasonFactor::Irrigation,
                           SeasonFactor::Density})
        if (FactorName(f) == name)
            return f;
    return SeasonFactor::None;
}

QString ShortLabel(const Treatment &t) {
    QStringList parts;
    if (t.sowingDay)
        parts << QString::number(*t.sowingDay);
    if (t.variety)
        parts << *t.variety;
    if (t.irrigated)
        parts << (*t.irrigated ? QStringLiteral("auto") : QStringLiteral("none"));
    if (t.density)
        parts << PlainDecimal(*t.density) + QStringLiteral("/m2");
    return parts.isEmpty() ? QStringLiteral("as set") : parts.join(QStringLiteral(" / "));
}

QList<Treatment> Treatments(const QList<FactorLevels> &factors, const QStringList &varieties) {
    QList<Treatment> treatments{Treatment{}};
    QList<SeasonFactor> seen;
    // The count is checked before any treatment is made: the fields allow
    // millions of combinations, which no window could run or show.
    qint64 count = 1;
    for (const FactorLevels &levels : factors) {
        if (levels.factor == SeasonFactor::None)
            continue;
        qint64 values = 0;
        for (const QString &v : levels.values)
            values += v.trimmed().isEmpty() ? 0 : 1;
        count *= std::max<qint64>(values, 1);
        if (count > kMaxTreatments)
            seasonalError(
                QStringLiteral("The factor %1 has %2 values, which make %3 treatments; an "
                               "analysis runs at most %4. Give %1 fewer values.")
                    .arg(FactorName(levels.factor))
                    .arg(values)
                    .arg(count)
                    .arg(kMaxTreatments));
    }
    for (const FactorLevels &levels : factors) {
        if (levels.factor == SeasonFactor::None)
            continue;
        if (seen.contains(levels.factor))
            seasonalError(QStringLiteral("The factor %1 is chosen twice; choose two different "
                                         "factors.")
                              .arg(FactorName(levels.factor)));
        seen << levels.factor;
        QStringList values;
        for (const QString &v : levels.values)
            if (!v.trimmed().isEmpty())
                values << v.trimmed();
        if (values.isEmpty())
            seasonalError(QStringLiteral("The factor %1 has no values; type them separated by "
                                         "commas.")
                              .arg(FactorName(levels.factor)));
        QList<Treatment> next;
        for (const Treatment &base : treatments) {
            QSet<QString> labels;
            for (const QString &value : values) {
                Treatment t = base;
                if (!t.label.isEmpty())
                    t.label += QStringLiteral(", ");
                applyLevel(t, levels.factor, value, varieties);
                if (labels.contains(t.label))
                    seasonalError(QStringLiteral("The %1 value \"%2\" is given twice.")
                                      .arg(FactorName(levels.factor).toLower(), printable(value)));
                labels << t.label;
                next << t;
            }
        }
        treatments = next;
    }
    if (treatments.size() == 1 && treatments.first().label.isEmpty())
        treatments.first().label = QStringLiteral("Experiment as set");
    return treatments;
}

// ---- weather ---------------------------------------------------------------------------

SeasonWeather MakeSeasonWeather(const QList<DailyWeather> &stored, const QString &siteName,
                                bool useStored, int years, std::uint64_t seed) {
    SeasonWeather w;
    if (useStored) {
        w.years = cropmodel::CompleteYears(stored);
        if (w.years.isEmpty())
            seasonalError(QStringLiteral("The site %1 has no whole year of stored daily weather "
                                         "(%2 days stored); import a station file of at least "
                                         "one whole year first.")
                              .arg(siteName)
                              .arg(stored.size()));
        w.days = stored;
        w.description = QStringLiteral("%1 stored years").arg(w.years.size());
        return w;
    }
    if (years < 1 || years > 1000)
        seasonalError(
            QStringLiteral("The number of years must be from 1 to 1000, not %1.").arg(years));
    const cropmodel::WeatherParameters p = cropmodel::EstimateWeatherParameters(stored, siteName);
    // Generated years are numbered from 2001, so that every year the seasons
    // run in has a year after it.
    constexpr int kFirstGeneratedYear = 2001;
    w.generated = true;
    w.days = cropmodel::GenerateWeather(p, kFirstGeneratedYear, years + 1, seed);
    for (int i = 0; i < years; ++i)
        w.years << kFirstGeneratedYear + i;
    w.description = QStringLiteral("%1 generated years (seed %2)").arg(years).arg(seed);
    return w;
}

// ---- the season's files ----------------------------------------------------------------

SeasonSetup ReadSeasonSetup(const QString &ceresDir, const QString &programDir) {
    SeasonSetup s;
    s.ceresDir = ceresDir;
    s.programDir = programDir;
    // Every season runs the files "Run Model" runs; a needed file that is
    // missing stops the analysis before any season starts.
    s.runFiles = cropmodel::RequiredRunFiles(ceresDir);
    s.experiment = s.runFiles.experiment;
    const QString code = s.experiment.code();
    namespace x = cropfiles::experiment;
    const QString yearDigits =
        code.mid(cropfiles::start(x::kLine1, x::Year) - 1, x::kLine1[x::Year].width);
    bool ok = false;
    const int yy = yearDigits.toInt(&ok);
    if (!ok || yearDigits.size() != 2)
        seasonalError(QStringLiteral("The experiment code \"%1\" has no two-digit year in its "
                                     "characters 5-6.")
                          .arg(printable(code)));
    s.experimentYear = cropfiles::fullYear(yy);
    const QString weatherName = s.runFiles.weather();
    s.weatherHeader = readFirstLine(ceresDir, weatherName, QStringLiteral("the season's weather"));
    s.weatherCode = s.weatherHeader.section(u' ', 0, 0, QString::SectionSkipEmpty);
    if (s.weatherCode.isEmpty())
        seasonalError(QStringLiteral("The weather file %1 has no code on its first line.")
                          .arg(ceresDir + weatherName));
    const QString management = s.runFiles.management();
    s.managementLines =
        readLines(ceresDir, management, QStringLiteral("the experiment's management"));
    if (s.managementLines.size() < 2)
        seasonalError(QStringLiteral("The management file %1 has no second line.")
                          .arg(ceresDir + management));
    const QString genetics = s.runFiles.genetics();
    s.geneticsLines = readLines(ceresDir, genetics, QStringLiteral("the experiment's variety"));
    s.varieties = cropmodel::ReadVarietyRows(programDir);
    return s;
}

namespace {

// A value as the weather file's patterns write it ("000.00", "000.0": every
// place a '0'): the digits FormatNumber gives (15 significant digits, then
// rounded half up at the last place), at least `intPlaces` before the point,
// a '-' when the rounded value is not zero. Appended to `out`.
bool appendPatternNumber(QByteArray &out, double value, int intPlaces, int fracPlaces) {
    if (!std::isfinite(value))
        value = 0;
    const double a = std::fabs(value);
    if (a >= 1e30 || fracPlaces > 20)
        return false; // left to FormatNumber
    // Most values: scaled to the last place, an integer and a remainder far
    // from one half round the same way as the digits below do, so the digits
    // come from the integer. A remainder near one half, or a value with more
    // digits than the 15 kept, takes the way below.
    static constexpr double kTens[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    if (fracPlaces < 7) {
        const double scaled = a * kTens[fracPlaces];
        if (scaled < 1e13) {
            const double whole = std::floor(scaled);
            const double rest = scaled - whole;
            if (std::fabs(rest - 0.5) > 1e-6) {
                auto n = static_cast<std::uint64_t>(whole) + (rest > 0.5 ? 1 : 0);
                char digits[24];
                int count = 0;
                do {
                    digits[count++] = static_cast<char>('0' + n % 10);
                    n /= 10;
                } while (n != 0);
                while (count < fracPlaces + 1)
                    digits[count++] = '0'; // 0.05 at two places: "005" read backwards
                const bool zero =
                    count == fracPlaces + 1 &&
                    std::all_of(digits, digits + count, [](char c) { return c == '0'; });
                if (value < 0 && !zero)
                    out += '-';
                const int intDigits = count - fracPlaces;
                const bool zeroInteger = intDigits == 1 && digits[count - 1] == '0';
                for (int k = zeroInteger ? 0 : intDigits; k < intPlaces; ++k)
                    out += '0';
                if (!zeroInteger)
                    for (int k = count - 1; k >= fracPlaces; --k)
                        out += digits[k];
                if (fracPlaces > 0) {
                    out += '.';
                    for (int k = fracPlaces - 1; k >= 0; --k)
                        out += digits[k];
                }
                return true;
            }
        }
    }
    char all[96] = {};
    int size = 0; // digits in `all`
    int pointPos = 0;
    if (a == 0) {
        pointPos = 0;
    } else {
        // "%.14e" (to_chars writes exactly what printf writes)
        char buf[64];
        const auto written =
            std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14);
        *written.ptr = '\0';
        const char *p = buf;
        for (; *p && *p != 'e'; ++p)
            if (*p != '.')
                all[size++] = *p;
        const int exp = std::atoi(p + 1);
        pointPos = exp + 1;
        if (pointPos < -40) {
            // far below any place of the patterns: rounds to zero
            size = 0;
            pointPos = 0;
        } else if (pointPos < 0) {
            const int pad = -pointPos;
            std::memmove(all + pad, all, static_cast<std::size_t>(size));
            std::memset(all, '0', static_cast<std::size_t>(pad));
            size += pad;
            pointPos = 0;
        }
    }
    const int keep = pointPos + fracPlaces;
    while (size < keep + 1)
        all[size++] = '0';
    const bool roundUp = all[keep] >= '5';
    size = keep;
    int start = 0;
    if (roundUp) {
        int k = keep - 1;
        while (k >= 0 && all[k] == '9')
            all[k--] = '0';
        if (k < 0) {
            std::memmove(all + 1, all, static_cast<std::size_t>(size));
            all[0] = '1';
            ++size;
            ++pointPos;
        } else {
            ++all[k];
        }
    }
    while (start < pointPos && all[start] == '0')
        ++start; // integer digits without leading zeros
    const int intDigits = pointPos - start;
    bool zero = intDigits == 0;
    for (int k = pointPos; k < size && zero; ++k)
        zero = all[k] == '0';
    if (value < 0 && !zero)
        out += '-';
    for (int k = intDigits; k < intPlaces; ++k)
        out += '0';
    out.append(all + start, intDigits);
    if (fracPlaces > 0) {
        out += '.';
        out.append(all + pointPos, size - pointPos);
    }
    return true;
}

// The places before and after the point of a pattern whose every place is a
// '0' ("000.00": 3 and 2); false for any other pattern.
bool zeroPattern(std::string_view pattern, int &intPlaces, int &fracPlaces) {
    intPlaces = fracPlaces = 0;
    bool afterPoint = false;
    for (const char c : pattern) {
        if (c == '.' && !afterPoint)
            afterPoint = true;
        else if (c == '0')
            ++(afterPoint ? fracPlaces : intPlaces);
        else
            return false;
    }
    return true;
}

// WeatherFileLine() written straight into bytes, for weather codes of plain
// ASCII and the layout's patterns of zeros; false when it cannot be.
bool appendWeatherLine(QByteArray &out, const QByteArray &code, const QDate &labelled,
                       const DailyWeather &day) {
    namespace wl = cropfiles::weather;
    struct Place {
        int before, after;
    };
    static const auto places = [] {
        std::array<Place, 4> p{};
        bool ok = true;
        const std::size_t fields[4] = {wl::Radiation, wl::Maximum, wl::Minimum, wl::Rain};
        for (std::size_t i = 0; i < 4; ++i)
            ok = ok && zeroPattern(wl::kDay[fields[i]].format, p[i].before, p[i].after);
        return ok ? p : std::array<Place, 4>{};
    }();
    if (places[0].before == 0)
        return false;
    const auto before = [&out](std::size_t field) {
        out.append(wl::kDay[field].before.data(),
                   static_cast<qsizetype>(wl::kDay[field].before.size()));
    };
    before(wl::Code);
    out += code;
    before(wl::Year);
    out += QByteArray::number(labelled.year() % 100);
    before(wl::Day);
    out += QByteArray::number(labelled.dayOfYear());
    before(wl::Radiation);
    bool ok = appendPatternNumber(out, day.radiation, places[0].before, places[0].after);
    before(wl::Maximum);
    ok = ok && appendPatternNumber(out, day.maximum, places[1].before, places[1].after);
    before(wl::Minimum);
    ok = ok && appendPatternNumber(out, day.minimum, places[2].before, places[2].after);
    before(wl::Rain);
    return ok && appendPatternNumber(out, day.rainfall, places[3].before, places[3].after);
}

} // namespace

QByteArray SeasonWeatherFile(const SeasonSetup &setup, const SeasonWeather &weather,
                             int sourceYear) {
    using namespace cropmodel;
    // Weather: the source year and the one after, under the experiment's year
    // and the one after.
    // The days are in date order: each is found by binary search.
    const auto dayOf = [&weather](const QDate &date) -> const DailyWeather * {
        const auto found = std::lower_bound(
            weather.days.begin(), weather.days.end(), date,
            [](const DailyWeather &d, const QDate &wanted) { return d.date < wanted; });
        return found != weather.days.end() && found->date == date ? &*found : nullptr;
    };
    // Straight into bytes when the code is plain ASCII (the bytes of the
    // lines of WeatherFileLine joined), else through the lines.
    const QByteArray code = setup.weatherCode.toLatin1();
    bool fast = setup.weatherCode == QString::fromLatin1(code) &&
                std::all_of(code.begin(), code.end(),
                            [](char c) { return c > ' ' && static_cast<unsigned char>(c) < 0x7F; });
    for (int attempt = fast ? 0 : 1; attempt < 2; ++attempt) {
        QByteArray bytes;
        QStringList lines{setup.weatherHeader};
        if (attempt == 0) {
            bytes = joinLines(lines);
            bytes.reserve(bytes.size() + 732 * 40);
        }
        bool ok = true;
        for (int offset = 0; offset < 2 && ok; ++offset) {
            const int label = setup.experimentYear + offset;
            const int source = sourceYear + offset;
            for (QDate day(label, 1, 1); day.year() == label && ok; day = day.addDays(1)) {
                QDate from(source, day.month(), day.day());
                if (!from.isValid()) // 29 February under a year that lacks it
                    from = QDate(source, 2, 28);
                const DailyWeather *found = dayOf(from);
                if (!found) {
                    if (offset == 0)
                        seasonalError(QStringLiteral("The weather of %1 is not stored for the "
                                                     "whole year (%2 is missing).")
                                          .arg(sourceYear)
                                          .arg(from.toString(Qt::ISODate)));
                    break; // the year after may end early; the model says when it needed it
                }
                if (attempt == 0) {
                    ok = appendWeatherLine(bytes, code, day, *found);
                    bytes += "\r\n";
                } else {
                    lines << WeatherFileLine(setup.weatherCode, day, *found);
                }
            }
        }
        if (attempt == 0 && ok)
            return bytes;
        if (attempt == 1)
            return joinLines(lines);
    }
    return {};
}

SeasonFiles ExperimentFiles(const SeasonSetup &setup) {
    using namespace cropmodel;
    SeasonFiles files;
    // The files of the run, as they are.
    for (const QString &plain : setup.runFiles.presentNames()) {
        QFile source(findFile(setup.ceresDir, plain));
        if (!source.open(QIODevice::ReadOnly))
            seasonalError(QStringLiteral("The file %1 cannot be read: %2")
                              .arg(source.fileName(), source.errorString()));
        files.push_back({plain, source.readAll()});
    }
    return files;
}

SeasonFiles SeasonInputFiles(const SeasonSetup &setup, const Treatment &treatment,
                             const SeasonWeather &weather, int sourceYear,
                             const SeasonFiles *experimentFiles, const QByteArray *weatherBytes) {
    using namespace cropmodel;
    SeasonFiles files = experimentFiles ? *experimentFiles : ExperimentFiles(setup);
    const auto put = [&files](const QString &name, QByteArray bytes) {
        for (SeasonFile &f : files)
            if (f.name == name) {
                f.bytes = std::move(bytes);
                return;
            }
        files.push_back({name, std::move(bytes)});
    };
    put(setup.runFiles.weather(),
        weatherBytes ? *weatherBytes : SeasonWeatherFile(setup, weather, sourceYear));

    // Management: sowing day, start day, density and irrigation in their fields.
    namespace cm = cropfiles::cropman;
    QStringList management = setup.managementLines;
    const std::optional<CropManagementValues> values = CropManagementFromLines(management);
    QString line2 = management[1];
    if (treatment.sowingDay && values) {
        const int distance = std::max(0, static_cast<int>(values->plantingDay - values->startDay));
        const int start = std::max(1, *treatment.sowingDay - distance);
        line2 = WithCropManagementValue(line2, cm::StartDay, start);
        line2 = WithCropManagementValue(line2, cm::PlantingDay, *treatment.sowingDay);
    }
    if (treatment.density)
        line2 = WithCropManagementValue(line2, cm::Density, *treatment.density);
    if (treatment.irrigated)
        line2 = WithCropManagementValue(line2, cm::IrrigationOption, *treatment.irrigated ? 3 : 1);
    management[1] = line2;
    put(setup.runFiles.management(), joinLines(management));

    // Variety.
    if (treatment.variety) {
        const std::vector<VarietyRow> &rows = setup.varieties;
        const auto row = std::find_if(rows.rbegin(), rows.rend(), [&](const VarietyRow &r) {
            return sameText(r.name.trimmed(), *treatment.variety);
        });
        if (row == rows.rend())
            seasonalError(QStringLiteral("The variety %1 is not in table Variety.")
                              .arg(printable(*treatment.variety)));
        cropmodel::VarietyValues v;
        v.number = row->number;
        v.name = row->name.trimmed();
        v.degDaysJuvenile = row->degDaysJuvenile;
        v.photoperiod = row->photoperiod;
        v.speedOfDevelopment = row->speedOfDevelopment;
        v.degDaysMaturity = row->degDaysMaturity;
        v.correction1 = row->correction1;
        v.correction2 = row->correction2;
        put(setup.runFiles.genetics(), joinLines({VarietyLine(v)}));
    }
    return files;
}

void PrepareSeason(const SeasonSetup &setup, const Treatment &treatment,
                   const SeasonWeather &weather, int sourceYear, const QString &scratchDir) {
    for (const SeasonFile &f : SeasonInputFiles(setup, treatment, weather, sourceYear))
        writeScratchFile(scratchDir + f.name, f.bytes);
}

// ---- the season's results ------------------------------------------------------------

namespace {

// The season's irrigation (mm) and fertiliser nitrogen (kg N/ha) from the
// summary lines of OUT5.SG (" Irrigation   414.9 mm").
void readAppliedInputs(const QStringList &lines, SeasonOutcome &o) {
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        const auto valueAfter = [&](const QString &caption) {
            return LeadingNumber(t.mid(caption.size()));
        };
        if (t.startsWith(QLatin1String("Irrigation ")) && t.endsWith(QLatin1String(" mm")))
            o.irrigationMm = std::max(0.0, valueAfter(QStringLiteral("Irrigation")));
        else if (t.startsWith(QLatin1String("Fertiliser nitrogen ")))
            o.nitrogenKgPerHa = std::max(0.0, valueAfter(QStringLiteral("Fertiliser nitrogen")));
    }
}

} // namespace

SeasonOutcome ReadSeasonOutcome(const QString &scratchDir, int sourceYear, int labelYear,
                                int exitCode, bool crashed, const QString &errorOutput) {
    Q_UNUSED(labelYear);
    std::optional<QStringList> out1, out5;
    if (!crashed && exitCode == 0 && fileExists(scratchDir, QStringLiteral("OUT1.SG")))
        out1 = readLines(scratchDir, QStringLiteral("OUT1.SG"), QStringLiteral("a season"));
    if (out1 && fileExists(scratchDir, QStringLiteral("OUT5.SG")))
        out5 = readLines(scratchDir, QStringLiteral("OUT5.SG"), QStringLiteral("a season"));
    return SeasonOutcomeOf(out1, out5, sourceYear, exitCode, crashed, errorOutput);
}

SeasonOutcome SeasonOutcomeOf(const std::optional<QStringList> &out1,
                              const std::optional<QStringList> &out5, int sourceYear, int exitCode,
                              bool crashed, const QString &errorOutput) {
    SeasonOutcome o;
    const QString said = errorOutput.trimmed().section(u'\n', -1).trimmed();
    if (crashed || exitCode != 0) {
        o.message =
            said.isEmpty()
                ? (crashed ? QStringLiteral("The model stopped abnormally.")
                           : QStringLiteral("The model ended with status %1.").arg(exitCode))
                : said;
        return o;
    }
    if (!out1) {
        o.message = QStringLiteral("The model wrote no OUT1.SG.");
        return o;
    }
    const QStringList &lines = *out1;
    const cropmodel::SeasonOutputCheck check = cropmodel::CheckSeasonOutput(lines);
    if (!check.simulated) {
        o.message = check.reason;
        return o;
    }
    const cropmodel::ModelOutput scan = cropmodel::ScanModelOutputLines(lines);
    o.simulated = true;
    o.biomass = check.biomass;
    if (out5)
        readAppliedInputs(*out5, o);
    // "02 SEP": day and month; the year follows the sowing year, or the one
    // after when the month comes before sowing.
    const QString text = scan.maturityDate.simplified();
    const QDate parsed = QLocale::c().toDate(text + QStringLiteral(" 2000"), "dd MMM yyyy");
    if (parsed.isValid()) {
        int year = sourceYear;
        if (scan.sowingFound) {
            const QDate sown = QLocale::c().toDate(
                scan.sowingDate.simplified().left(6) + QStringLiteral(" 2000"), "dd MMM yyyy");
            if (sown.isValid() && parsed < sown)
                ++year;
        }
        const QDate maturity(year, parsed.month(), parsed.day());
        if (maturity.isValid())
            o.maturity = maturity;
    }
    return o;
}

SeasonChain LoadSeasonChain(const QString &databasePath, const SharedState &state,
                            const CalculationFigures &figures, const QString &variety) {
    db::Database database = db::Database::open(databasePath);
    if (!findVariety(database, variety))
        seasonalError(QStringLiteral("The variety %1 is not in table Variety of %2.")
                          .arg(printable(variety), databasePath));
    SeasonChain chain;
    chain.variety = variety;
    if (const auto land = findLand(database, state.gLandName))
        chain.landArea = land->area;
    SeasonSetting setting;
    setting.calculation = state.gCalculationsStored;
    setting.currency = state.gCurrencyType;
    setting.variety = variety;
    setting.crushingMethod = state.gCrushingMethod;
    setting.steamBagasseRatio = figures.mill.steamBagasseRatio;
    setting.moistBagasseEnergy = state.gMoistBagasseEnergy;
    // The calculation's records were made for the crop model's last season
    // on the default land: the steps' rates per tonne come from it.
    setting.referenceYield = figures.yield.perHectare;
    try {
        setting.referenceYield = cropmodel::ReadCalculationYield(state.gCeresPath) / kYieldScaling;
    } catch (const UserError &) {
        // No last season to read: the yield last worked out stands for it.
    }
    setting.referenceArea = chain.landArea;
    chain.data = ReadSeasonData(database, setting);
    chain.cost = referenceOptions(chain.data);
    if (const auto kept = LoadEconomicsSettings(database))
        chain.cost = kept->cost;
    database.close();
    return chain;
}

SeasonProducts CarrySeason(const SeasonChain &chain, const SeasonOutcome &outcome) {
    SeasonQuantities q;
    q.yieldPerHectare = outcome.biomass;
    q.landArea = chain.landArea;
    q.irrigationMm = outcome.irrigationMm;
    q.nitrogenKgPerHa = outcome.nitrogenKgPerHa;
    const Season season = CostSeason(chain.data, q, chain.cost);
    SeasonProducts out;
    out.dryYield = season.products.landYield;
    out.ethanolLitres = season.products.ethanolLitres;
    out.electricityMWh = season.products.electricityMWh;
    out.revenue = season.gross;
    out.costs = season.processLabour + season.processEnergy;
    out.balance = season.calculationBalance;
    out.fullCost = season.fullCost;
    out.margin = season.fullCostMargin;
    return out;
}

SeasonProducts CarrySeason(const SeasonChain &chain, double biomass) {
    SeasonOutcome o;
    o.biomass = biomass;
    return CarrySeason(chain, o);
}

// ---- the analysis ----------------------------------------------------------------------

Spread SpreadOf(QList<double> values) {
    Spread s;
    s.n = static_cast<int>(values.size());
    if (values.isEmpty())
        return s;
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values)
        sum += v;
    s.mean = sum / s.n;
    double squares = 0;
    for (double v : values)
        squares += (v - s.mean) * (v - s.mean);
    s.sd = s.n > 1 ? std::sqrt(squares / (s.n - 1)) : 0;
    s.min = values.first();
    s.max = values.last();
    const double ps[5] = {0.10, 0.25, 0.50, 0.75, 0.90};
    for (int i = 0; i < 5; ++i)
        s.percentiles[i] = quantile(values, ps[i]);
    return s;
}

QString MeasureUnit(SeasonMeasure measure) {
    switch (measure) {
    case Biomass:
        return QStringLiteral("t/ha");
    case Ethanol:
        return QStringLiteral("l");
    case Electricity:
        return QStringLiteral("MWh");
    case Margin:
    case Balance:
    case MeasureCount:
        break;
    }
    return QString();
}

QString MeasureName(SeasonMeasure measure) {
    switch (measure) {
    case Biomass:
        return QStringLiteral("Biomass (t/ha)");
    case Ethanol:
        return QStringLiteral("Ethanol (l)");
    case Electricity:
        return QStringLiteral("Electricity (MWh)");
    case Margin:
        return kFullCostMarginLabel;
    case Balance:
    case MeasureCount:
        break;
    }
    return kProcessBalanceLabel;
}

double MeasureOf(const SeasonRecord &record, SeasonMeasure measure) {
    switch (measure) {
    case Biomass:
        return record.outcome.biomass;
    case Ethanol:
        return record.products.ethanolLitres;
    case Electricity:
        return record.products.electricityMWh;
    case Margin:
        return record.products.margin;
    case Balance:
    case MeasureCount:
        break;
    }
    return record.products.balance;
}

QList<TreatmentSummary> Summarise(const QList<SeasonRecord> &records, int treatments) {
    QList<TreatmentSummary> out(treatments);
    std::vector<std::array<QList<double>, MeasureCount>> values(treatments);
    std::vector<QList<double>> irrigation(treatments);
    for (const SeasonRecord &r : records) {
        if (r.treatment < 0 || r.treatment >= treatments)
            continue;
        ++out[r.treatment].seasons;
        if (!r.outcome.simulated)
            continue;
        ++out[r.treatment].simulated;
        for (int m = 0; m < MeasureCount; ++m) {
            const double v = MeasureOf(r, static_cast<SeasonMeasure>(m));
            if (std::isfinite(v)) // a margin not worked out when the season was stored
                values[r.treatment][m] << v;
        }
        if (std::isfinite(r.products.margin))
            irrigation[r.treatment] << r.outcome.irrigationMm;
    }
    for (int t = 0; t < treatments; ++t) {
        for (int m = 0; m < MeasureCount; ++m)
            out[t].spread[m] = SpreadOf(values[t][m]);
        QList<double> balances = values[t][Balance];
        std::sort(balances.begin(), balances.end());
        out[t].balanceIn8Of10 = quantile(balances, 0.2);
        QList<double> margins = values[t][Margin];
        std::sort(margins.begin(), margins.end());
        out[t].marginIn8Of10 = quantile(margins, 0.2);
        out[t].risk = RiskOf(values[t][Margin], irrigation[t]);
    }
    return out;
}

MarginRisk RiskOf(const QList<double> &margins, const QList<double> &irrigationMm) {
    MarginRisk risk;
    QList<double> sorted;
    double irrigation = 0;
    for (qsizetype i = 0; i < margins.size(); ++i) {
        if (!std::isfinite(margins[i]))
            continue;
        sorted << margins[i];
        irrigation += irrigationMm.value(i);
    }
    risk.seasons = static_cast<int>(sorted.size());
    if (sorted.isEmpty())
        return risk;
    std::sort(sorted.begin(), sorted.end());
    const auto losses = std::count_if(sorted.begin(), sorted.end(), [](double m) { return m < 0; });
    risk.lossProbability = static_cast<double>(losses) / static_cast<double>(sorted.size());
    risk.p10 = quantile(sorted, 0.1);
    double sum = 0;
    for (const double m : sorted)
        sum += m;
    risk.meanIrrigationMm = irrigation / static_cast<double>(sorted.size());
    if (risk.meanIrrigationMm > 0)
        risk.marginPerMm = sum / static_cast<double>(sorted.size()) / risk.meanIrrigationMm;
    return risk;
}

BestTreatments Best(const QList<TreatmentSummary> &summaries) {
    BestTreatments best;
    for (int t = 0; t < summaries.size(); ++t) {
        if (summaries[t].simulated == 0)
            continue;
        if (summaries[t].spread[Margin].n == 0)
            continue;
        if (best.byMean < 0 ||
            summaries[t].spread[Margin].mean > summaries[best.byMean].spread[Margin].mean)
            best.byMean = t;
        if (best.by8Of10 < 0 || summaries[t].marginIn8Of10 > summaries[best.by8Of10].marginIn8Of10)
            best.by8Of10 = t;
    }
    return best;
}

QList<int> RankByMargin(const QList<TreatmentSummary> &summaries) {
    QList<int> order;
    for (int t = 0; t < summaries.size(); ++t)
        if (summaries[t].spread[Margin].n > 0)
            order << t;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return summaries[a].spread[Margin].mean > summaries[b].spread[Margin].mean;
    });
    return order;
}

int SaveSeasonalAnalysis(const QString &databasePath, const SeasonalAnalysis &analysis) {
    db::Database database = db::Database::open(databasePath);
    int id = 0;
    {
        db::Transaction transaction(database);
        CreateSeasonalTables(database);
        id = InsertSeasonalAnalysis(database, analysis);
        InsertSeasons(database, id, analysis.treatments, analysis.seasons);
        transaction.commit();
    }
    database.close();
    return id;
}

int InsertSeasonalAnalysis(const db::Database &database, const SeasonalAnalysis &analysis) {
    int id = 0;
    {
        QSqlQuery last =
            run(database, QStringLiteral("SELECT MAX(\"AnalysisID\") FROM \"SeasonalAnalysis\""),
                {}, QStringLiteral("Numbering the analysis"));
        id = (last.next() ? last.value(0).toInt() : 0) + 1;
    }
    QStringList treatments;
    for (const Treatment &t : analysis.treatments)
        treatments << treatmentText(t);
    run(database,
        QStringLiteral("INSERT INTO \"SeasonalAnalysis\" (\"AnalysisID\", \"Name\", "
                       "\"Created\", \"Experiment\", \"Weather\", \"Seed\", \"Treatments\") "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {id, analysis.name, analysis.created, analysis.experiment, analysis.weather,
         static_cast<qlonglong>(analysis.seed), treatments.join(u'\n')},
        QStringLiteral("Storing the analysis"));
    return id;
}

void InsertSeasons(const db::Database &database, int id, const QList<Treatment> &treatments,
                   const QList<SeasonRecord> &records) {
    QSqlQuery insert(database.connection());
    insert.prepare(QStringLiteral(
        "INSERT INTO \"SeasonalRun\" (\"AnalysisID\", \"TreatmentNumber\", \"Treatment\", "
        "\"Year\", \"Simulated\", \"Message\", \"Biomass\", \"MaturityDate\", \"DryYield\", "
        "\"Ethanol\", \"Electricity\", \"Revenue\", \"Costs\", \"Balance\", "
        "\"Irrigation\", \"Nitrogen\", \"FullCost\", \"Margin\") VALUES "
        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const SeasonRecord &r : records) {
        const QVariantList values = {
            id,
            r.treatment,
            treatments.value(r.treatment).label,
            r.year,
            r.outcome.simulated ? 1 : 0,
            r.outcome.message,
            r.outcome.biomass,
            r.outcome.maturity ? r.outcome.maturity->toString(Qt::ISODate) : QString(),
            r.products.dryYield,
            r.products.ethanolLitres,
            r.products.electricityMWh,
            r.products.revenue,
            r.products.costs,
            r.products.balance,
            r.outcome.irrigationMm,
            r.outcome.nitrogenKgPerHa,
            std::isfinite(r.products.fullCost) ? QVariant(r.products.fullCost) : QVariant(),
            std::isfinite(r.products.margin) ? QVariant(r.products.margin) : QVariant(),
        };
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values[i]);
        if (!insert.exec())
            db::fail(QStringLiteral("Storing a season in table SeasonalRun of %1 failed: %2")
                         .arg(database.path(), db::sqlErrorText(insert.lastError())));
    }
}

void CreateSeasonalTables(const db::Database &database) {
    // The tables as the schema script declares them, for a database made
    // before the seasonal analysis or the batches.
    for (const QString &table : {kAnalysisTable, kSeasonTable, QStringLiteral("BatchRun")})
        db::EnsureSchemaTable(database, table);
    // Seasons stored before the full cost was worked out lack its columns.
    const QSqlRecord fields = database.connection().record(kSeasonTable);
    for (const char *column : kCostColumns)
        if (fields.indexOf(QLatin1String(column)) < 0)
            run(database,
                QStringLiteral("ALTER TABLE \"SeasonalRun\" ADD COLUMN \"%1\" REAL")
                    .arg(QLatin1String(column)),
                {}, QStringLiteral("Adding the full-cost columns"));
}

QList<SavedAnalysis> ListSeasonalAnalyses(const QString &databasePath) {
    db::Database database = db::Database::open(databasePath);
    QList<SavedAnalysis> out;
    if (database.hasTable(kAnalysisTable)) {
        const QString unfinished =
            database.hasTable(QStringLiteral("BatchRun"))
                ? QStringLiteral(" WHERE \"AnalysisID\" NOT IN (SELECT \"AnalysisID\" FROM "
                                 "\"BatchRun\" WHERE \"Complete\" = 0)")
                : QString();
        QSqlQuery q = run(database,
                          QStringLiteral("SELECT \"AnalysisID\", \"Name\", \"Created\" FROM "
                                         "\"SeasonalAnalysis\"") +
                              unfinished + QStringLiteral(" ORDER BY \"AnalysisID\" DESC"),
                          {}, QStringLiteral("Listing the analyses"));
        while (q.next())
            out << SavedAnalysis{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    }
    database.close();
    return out;
}

SeasonalAnalysis LoadSeasonalAnalysisHead(const db::Database &database, int id) {
    SeasonalAnalysis a;
    bool found = false;
    if (database.hasTable(kAnalysisTable) && database.hasTable(kSeasonTable)) {
        QSqlQuery head = run(database,
                             QStringLiteral("SELECT \"Name\", \"Created\", \"Experiment\", "
                                            "\"Weather\", \"Seed\", \"Treatments\" FROM "
                                            "\"SeasonalAnalysis\" WHERE \"AnalysisID\" = ?"),
                             {id}, QStringLiteral("Reading the analysis"));
        if (head.next()) {
            found = true;
            a.id = id;
            a.name = head.value(0).toString();
            a.created = head.value(1).toString();
            a.experiment = head.value(2).toString();
            a.weather = head.value(3).toString();
            a.seed = static_cast<std::uint64_t>(head.value(4).toLongLong());
            for (const QString &line : head.value(5).toString().split(u'\n', Qt::SkipEmptyParts))
                a.treatments << treatmentOfText(line);
        }
    }
    if (!found)
        seasonalError(QStringLiteral("The seasonal analysis %1 is not stored in %2.")
                          .arg(id)
                          .arg(database.path()));
    return a;
}

QSqlQuery QuerySeasons(const db::Database &database, int id) {
    // An analysis stored before the full cost was worked out has no columns
    // for it: its margins read as not known.
    const QSqlRecord fields = database.connection().record(kSeasonTable);
    QString costColumns;
    for (const char *column : kCostColumns)
        costColumns += fields.indexOf(QLatin1String(column)) < 0
                           ? QStringLiteral(", NULL")
                           : QStringLiteral(", \"%1\"").arg(QLatin1String(column));
    QSqlQuery rows(database.connection());
    rows.setForwardOnly(true);
    if (!rows.prepare(
            QStringLiteral("SELECT \"TreatmentNumber\", \"Year\", \"Simulated\", \"Message\", "
                           "\"Biomass\", \"MaturityDate\", \"DryYield\", \"Ethanol\", "
                           "\"Electricity\", \"Revenue\", \"Costs\", \"Balance\"%1 FROM "
                           "\"SeasonalRun\" WHERE \"AnalysisID\" = ? ORDER BY "
                           "\"TreatmentNumber\", \"Year\", rowid")
                .arg(costColumns)))
        db::fail(QStringLiteral("Reading the seasons in %1 failed: %2")
                     .arg(database.path(), db::sqlErrorText(rows.lastError())));
    rows.addBindValue(id);
    if (!rows.exec())
        db::fail(QStringLiteral("Reading the seasons in %1 failed: %2")
                     .arg(database.path(), db::sqlErrorText(rows.lastError())));
    return rows;
}

SeasonRecord SeasonRecordOfRow(const QSqlQuery &rows) {
    SeasonRecord r;
    r.treatment = rows.value(0).toInt();
    r.year = rows.value(1).toInt();
    r.outcome.simulated = rows.value(2).toInt() != 0;
    r.outcome.message = rows.value(3).toString();
    r.outcome.biomass = rows.value(4).toDouble();
    const QDate maturity = QDate::fromString(rows.value(5).toString(), Qt::ISODate);
    if (maturity.isValid())
        r.outcome.maturity = maturity;
    r.products.dryYield = rows.value(6).toDouble();
    r.products.ethanolLitres = rows.value(7).toDouble();
    r.products.electricityMWh = rows.value(8).toDouble();
    r.products.revenue = rows.value(9).toDouble();
    r.products.costs = rows.value(10).toDouble();
    r.products.balance = rows.value(11).toDouble();
    r.outcome.irrigationMm = rows.value(12).toDouble();
    r.outcome.nitrogenKgPerHa = rows.value(13).toDouble();
    const auto known = [&](int column) {
        return rows.value(column).isNull() ? std::nan("") : rows.value(column).toDouble();
    };
    r.products.fullCost = known(14);
    r.products.margin = known(15);
    return r;
}

SeasonalAnalysis LoadSeasonalAnalysis(const QString &databasePath, int id) {
    db::Database database = db::Database::open(databasePath);
    SeasonalAnalysis a = LoadSeasonalAnalysisHead(database, id);
    {
        QSqlQuery rows = QuerySeasons(database, id);
        while (rows.next())
            a.seasons << SeasonRecordOfRow(rows);
    }
    database.close();
    return a;
}

QStringList SeasonCsvHeader() {
    return {QStringLiteral("treatment"),
            QStringLiteral("year"),
            QStringLiteral("simulated"),
            QStringLiteral("biomass (t/ha)"),
            QStringLiteral("maturity date"),
            QStringLiteral("dry yield (t)"),
            QStringLiteral("ethanol (l)"),
            QStringLiteral("electricity (MWh)"),
            QStringLiteral("revenue at reference prices"),
            QStringLiteral("process costs (labour and energy of the calculation)"),
            QStringLiteral("process balance (labour and energy of the calculation only)"),
            QStringLiteral("irrigation (mm)"),
            QStringLiteral("nitrogen (kg N/ha)"),
            QStringLiteral("full cost (every cost of the season, capital as chosen)"),
            QStringLiteral("full-cost margin"),
            QStringLiteral("note")};
}

QList<QStringList> SeasonCsvRows(const SeasonalAnalysis &analysis) {
    QList<QStringList> rows;
    for (const SeasonRecord &r : analysis.seasons) {
        const bool ok = r.outcome.simulated;
        const auto known = [&](double v) {
            return ok && std::isfinite(v) ? csvNumber(v) : QString();
        };
        rows << QStringList{analysis.treatments.value(r.treatment).label,
                            QString::number(r.year),
                            ok ? QStringLiteral("yes") : QStringLiteral("no"),
                            ok ? csvNumber(r.outcome.biomass) : QString(),
                            r.outcome.maturity ? csvDate(*r.outcome.maturity) : QString(),
                            ok ? csvNumber(r.products.dryYield) : QString(),
                            ok ? csvNumber(r.products.ethanolLitres) : QString(),
                            ok ? csvNumber(r.products.electricityMWh) : QString(),
                            ok ? csvNumber(r.products.revenue) : QString(),
                            ok ? csvNumber(r.products.costs) : QString(),
                            ok ? csvNumber(r.products.balance) : QString(),
                            ok ? csvNumber(r.outcome.irrigationMm) : QString(),
                            ok ? csvNumber(r.outcome.nitrogenKgPerHa) : QString(),
                            known(r.products.fullCost),
                            known(r.products.margin),
                            r.outcome.message};
    }
    return rows;
}

} // namespace zarn::processing
