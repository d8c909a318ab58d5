#pragma once
// Daily weather of the crop model: table CeresWeather of Sorghum.mdb, filled
// from hourly weather-station files, checked year by year for missing days,
// and written out as CERES daily weather files for a chosen period.
//
// Station file ("*.w??"): each hour is two lines, A then B, read by columns
// with LeadingNumber (a file saved from a spreadsheet, its fields in this
// order separated by commas, semicolons or tabs, perhaps with decimal commas,
// is read the same, its convention told from the file):
//   A  13-18 day of year, 24-29 hour as hhmm (0, 100, ... 2300),
//      33-38 mean radiation of the hour, 54-58 temperature of the hour
//   B  33-38 rainfall of the hour
// Characters 7-8 of the file's name are the two-digit year the file starts in
// (the year after the change when the file runs over a year end).
//
// Years are stored as the year modulo 100 everywhere (1996 is 96, 2003 is 3,
// the year after 99 is 0).
//
// CeresWeather holds one row per institute, site, year and day (its index
// CeresWeather is unique on these four columns, texts compared without regard
// to case). The four measurements are kept as the formatted texts that go
// unchanged into the weather files, each by its pattern in the layout of the
// daily weather file (cropfiles::weather).

#include "base/usererror.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace zarn::cropmodel {

inline const QString kWeatherTable = QStringLiteral("CeresWeather");
inline const QString kWeatherIndex = QStringLiteral("CeresWeather");
inline const QString kStationPattern = QStringLiteral("*.w??");
inline const QString kMissingDaysFile = QStringLiteral("MetMiss.dat");
// At most this many lines of a station file are shown by the preview.
inline constexpr int kPreviewLines = 100;

// The year a station file starts in, from characters 7-8 of its name (the
// name without its directory), as a two-digit year. A name whose characters
// 7-8 are not two digits throws UserError naming the file.
int StationFileYear(const QString &fileName);

// The output name shown beside a chosen station file: its directory, then its
// name without the last three characters followed by "met". Nothing is
// written under this name.
QString StationOutputName(const QString &stationPath);

// "Load File": the first lines of the station file and whether the day number
// falls back (a change of year) before the end of the file. The lines are
// taken one by one from the first; on every odd line (the A lines) the day is
// read, and a day smaller than the one before is a change of year, after which
// no more lines are taken. At most kPreviewLines of the lines taken are kept.
struct StationPreview {
    QStringList lines;
    bool yearChange = false;
};
// A file that cannot be read throws UserError naming it.
StationPreview PreviewStationFile(const QString &stationPath);

// What the import does beyond storing complete days.
struct StationImportOptions {
    // Gaps of at most this many consecutive missing hours (whole days missing
    // from the file count with the hours around them) are filled (0: nothing
    // is filled): temperature and radiation by linear interpolation between
    // the hours on either side over gaps of up to 6 hours, from the same hours
    // of the nearest days around longer ones; rainfall is set to 0 mm, never
    // interpolated. Each gap is named once in the quality report, with what
    // was done and the values of every filled hour; the stored rows do not
    // say which days hold filled hours.
    int fillGapsUpTo = 0;
    // The site's latitude in degrees north, for the clear-sky radiation check;
    // without it the check is left out (and the report says so).
    std::optional<double> latitude;
    // Without the report (and its checks and filling) the import stores the
    // days complete as read: the cost of the report can be measured.
    bool qualityReport = true;
};

// The quality report of a station file: one line per finding, each naming the
// file and line ("HCHFWS97.W03, line 1847: ..."), after a few summary lines. It is
// written beside the station file under QualityReportPath().
QString QualityReportPath(const QString &stationPath);

// A station file refused for its bad lines: the text names the count and the
// first few; `report` lists the first kMaxBadLinesListed and then a count.
inline constexpr int kMaxBadLinesListed = 100;
class StationFileRefused : public UserError {
public:
    StationFileRefused(QString title, QString text, QStringList report)
        : UserError(std::move(title), std::move(text)), m_report(std::move(report)) {}
    const QStringList &report() const { return m_report; }

private:
    QStringList m_report;
};

// What an import left to show: the three counters and the values of the last
// hour read (the running maximum, minimum and sums of the day then in
// progress; the radiation field shows the mean of the hours of the last day
// closed).
struct WeatherImportResult {
    int daysComplete = 0; // days with all 24 hours
    int daysAdded = 0;    // complete days stored
    int daysPresent = 0;  // complete days already in the table, left as they were
    int lastDay = 0;
    int lastHour = 0;
    int year = 0; // two-digit year reached at the end of the file
    double maximum = 0;
    double minimum = 0;
    double radiation = 0; // mean hourly radiation of the last day closed
    double rainfall = 0;  // rainfall sum of the last day closed
    // The radiation of the last complete day as it is stored: MJ/m2/day.
    double dayRadiation = 0;
    int hoursMissing = 0; // hours absent in the file's period, missing days included
    int hoursFilled = 0;  // of those, filled by interpolation
    int findings = 0;     // lines of the report that name a line of the file
    QStringList report;   // the quality report, as written
    QString reportPath;   // where it was written
    QString reportError;  // why it could not be written (the import still stands)
    // How a file saved from a spreadsheet was read ("semicolon-separated with
    // decimal commas"); empty for a file in columns.
    QString convention;
};

// "Process the File": adds the complete days of the station file to
// CeresWeather of `databasePath` under (institute, site, year, day).
// `startYear` is the two-digit year of the file's name; with `yearChange` the
// days before the first day 1 belong to the year before it. The year advances
// each time a day 1 begins. Every day with all 24 hours is stored (the last
// day of the file too) when its key is not in the table yet; a day with a
// missing hour is left out unless its gaps are filled (StationImportOptions).
// Radiation is stored as the day's total (sum of the hourly means x 3600 /
// 1 000 000).
//
// All or nothing: the whole file is checked before anything is written, and
// the rows go in one transaction. An empty file throws UserError naming it.
// Every line of the file is checked and every bad line is listed: an A line
// without its B line, a line too short for its columns, a day that is not a
// whole number 1-366 or an hour that is not a whole number 0-2300 in steps of
// 100 written in its columns (13-18, 24-29), a radiation, temperature or
// rainfall that is not a plain number, a day before the day above it (other
// than a day 1, which starts the next year), an hour given twice. Such a file
// throws StationFileRefused (nothing stored) and its report is still written.
//
// The quality report (StationImportOptions, QualityReportPath) names the
// period, the days complete, each gap of missing hours once and whether it
// was filled,
// each day with too few hours, values outside physical bounds (temperature
// outside -60..60 degC, negative radiation or rainfall: such an hour is left
// out, counted as missing and stored only when its gap is filled), a day's
// rainfall above 500 mm, a day's radiation above the clear-sky maximum for
// the latitude and day of the year and runs of the same value for 24 hours or
// more (temperature; non-zero radiation or rainfall).
WeatherImportResult ImportStationFile(const QString &stationPath, const QString &databasePath,
                                      const QString &institute, const QString &site, int startYear,
                                      bool yearChange, const StationImportOptions &options = {});

// The clear-sky solar radiation (MJ/m2/day) of a day at sea level: 0.75 of
// the extraterrestrial radiation of the latitude (degrees north) and day of
// the year (FAO Irrigation and Drainage Paper 56, equations 21 to 25 and 37).
double ClearSkyRadiation(double latitude, int dayOfYear);

// The four-digit year of a two-digit year as stored: 50-99 are 1950-1999,
// 0-49 are 2000-2049.
int FullYear(int twoDigitYear);

// A date as chosen in the day, month and year lists; it may not exist
// (31 February), which the operations below refuse.
struct ChosenDate {
    int day = 0;
    int month = 0; // 1..12
    int year = 0;  // four digits

    QDate date() const { return QDate(year, month, day); } // invalid when it does not exist
    // day + " " + month name + " " + year, as the start and end fields show it.
    QString text() const;
};

// "January" ... "December".
QString MonthName(int month);

// The name of a generated weather file: institute + site + the start month
// (two digits) + the number of months from the start month to the end month
// counted across years (two digits) + ".W" + the start's two-digit year
// ("HCHF0408.W96"). A date that does not exist, an end before the start or a
// span over 99 months throws UserError.
QString WeatherFileNameFor(const QString &institute, const QString &site, const ChosenDate &start,
                           const ChosenDate &end);

// "Generate File": writes the CERES weather file `fileName` into `ceresDir`
// for every day from `start` to `end` (real dates, across year ends) that
// CeresWeather of `databasePath` holds for (institute, site). Line 1 is
// institute + site + " " + latitude + " " + longitude ("##0.00") of the last
// Sites row of the site; then one line per day found. `fileName` must be a
// plain file name (no directory, no ".."). Refused with UserError, nothing
// written: a date that does not exist, a start after the end, a site without
// a Sites row (named by its code), a bad file name. The file is written whole
// or not at all. Returns the full path written and the number of day lines.
struct GeneratedWeatherFile {
    QString path;
    int days = 0;
};
GeneratedWeatherFile GenerateWeatherFile(const QString &databasePath, const QString &ceresDir,
                                         const QString &fileName, const QString &institute,
                                         const QString &site, const ChosenDate &start,
                                         const ChosenDate &end);

// Line 1 of a daily weather file: `code` (institute + site), latitude and
// longitude (cropfiles::weather).
QString WeatherSiteLine(const QString &code, double latitude, double longitude);

// "Check a Year": writes kMissingDaysFile into `dir` (rewritten each time):
// "Records Missing from the year <year>", then "<year> <day>" for every day of
// the year (366 in a leap year) that CeresWeather has no row for. Returns the
// full path written and the missing days.
struct YearCheck {
    QString path;
    QList<int> missingDays;
};
// The missing days of a year check for the window: "305 of 366 days missing:
// 1 Jan–29 Feb, 1 May–31 Dec" (consecutive days as one range, a single day
// on its own), or "No day of 1996 is missing".
QString MissingDaysSummary(int year, const QList<int> &missingDays);

YearCheck CheckWeatherYear(const QString &databasePath, const QString &dir,
                           const QString &institute, const QString &site, int year);

// One day of stored daily weather, in the units it is stored in.
struct DailyWeather {
    QDate date;
    double maximum = 0;   // degC
    double minimum = 0;   // degC
    double rainfall = 0;  // mm
    double radiation = 0; // MJ/m2/day
};

// The days from `from` to `to` that CeresWeather of `databasePath` holds for
// (institute, site; texts compared without regard to case), in date order.
// A stored text that is not a number reads as NaN. Each calendar year of the
// period is one range query on the table's index, so the cost follows the
// period, not the years stored.
QList<DailyWeather> ReadDailyWeather(const QString &databasePath, const QString &institute,
                                     const QString &site, const QDate &from, const QDate &to);

// The day lines of a daily weather file (line 1 is the site line): code,
// two-digit year, day of the year followed directly by the radiation,
// maximum, minimum, rainfall. A line that cannot be read throws UserError
// naming the file and line.
QList<DailyWeather> ReadDailyWeatherFile(const QString &path);
// The same for lines already read (`path` names the file in messages).
QList<DailyWeather> DailyWeatherFromLines(const QStringList &lines, const QString &path);

// The latitude (degrees north) of the last Sites row whose ShortSite is
// `site`; nothing when there is no such row or its latitude is empty or not
// within -90..90.
std::optional<double> SiteLatitude(const QString &databasePath, const QString &site);

// The institute and site of the last Defaults row of `databasePath`
// (columns Institute, Inst, Site, ShortSite), which the import stores its
// days under. An empty Defaults table throws UserError.
struct WeatherSite {
    QString institute;
    QString inst;
    QString site;
    QString shortSite;
};
WeatherSite ReadWeatherSite(const QString &databasePath);

// The rows of a reference table as name and code, in table order: table
// Institutes (Institute, Inst) or Sites (Sites, ShortSite).
struct NameAndCode {
    QString name;
    QString code;
};
QList<NameAndCode> ReadInstituteCodes(const QString &databasePath);
QList<NameAndCode> ReadSiteCodes(const QString &databasePath);

} // namespace zarn::cropmodel
