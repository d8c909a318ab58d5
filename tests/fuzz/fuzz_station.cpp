// An hourly weather-station file: the preview of "Load File" and the whole
// import of "Process the File" into a private copy of table CeresWeather,
// with its quality report.
#include "base/usererror.h"
#include "cropmodel/weather.h"
#include "fuzzing.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace zarn;
using namespace zarn::cropmodel;

namespace {
QString g_database;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::startQt();
    g_database = fuzz::dir() + QStringLiteral("Sorghum.mdb");
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fuzz-setup");
        d.setDatabaseName(g_database);
        d.open();
        QSqlQuery q(d);
        q.exec(QStringLiteral("CREATE TABLE CeresWeather (InstituteCode TEXT, SiteCode TEXT, "
                              "Year INTEGER, JulianDay INTEGER, MaximumTemperature TEXT, "
                              "MinimumTemperature TEXT, Rainfall TEXT, "
                              "DayTotalSolarRadiation TEXT)"));
        q.exec(QStringLiteral("CREATE INDEX \"CeresWeather.CeresWeather\" ON CeresWeather "
                              "(InstituteCode, SiteCode, Year, JulianDay)"));
        q.finish();
        d.close();
    }
    QSqlDatabase::removeDatabase("fuzz-setup");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString station = fuzz::put(QStringLiteral("HCHFWS96.W01"), data, size);
    // The quality report with its gap filling and clear-sky check, set by the
    // input's last byte (most inputs end in a line end, which leaves them out).
    StationImportOptions options;
    if (size > 0 && data[size - 1] != '\n') {
        options.fillGapsUpTo = data[size - 1] % 7;
        options.latitude = (data[size - 1] % 181) - 90.0;
    }
    try {
        const StationPreview preview = PreviewStationFile(station);
        ImportStationFile(station, g_database, QStringLiteral("HC"), QStringLiteral("HF"),
                          StationFileYear(QStringLiteral("HCHFWS96.W01")), preview.yearChange,
                          options);
    } catch (const UserError &) {
    }
    return 0;
}
