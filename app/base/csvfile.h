#pragma once
// Tables exported for spreadsheets and reports: RFC 4180 comma-separated
// values in UTF-8, a header row, CR LF line ends, numbers in plain decimal
// form with '.', dates as ISO 8601 (YYYY-MM-DD).
//
// Every window that offers "Export CSV..." builds its rows with csvNumber and
// csvDate and writes them with writeCsv, so all exports read back the same way.
//
// The user may ask for another convention (a CsvConvention): semicolons or
// tabs between fields and a decimal comma, as spreadsheets set up for many
// European languages write and read them. Files read in (observed data) may
// come in any of these conventions; DetectCsvConvention tells which.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace zarn {

// One field as written: quoted (inner quotes doubled) when it holds a comma, a
// quote, CR or LF, or starts or ends with a blank; otherwise as it stands.
QString csvField(const QString &text);

// A number in plain decimal form with '.', no exponent and no thousands
// separator, with the fewest digits that read back as the same double
// (0.1 gives "0.1", 1e21 gives "1000000000000000000000", -0 gives "0"). A
// value that is not finite gives an empty field.
QString csvNumber(double value);

// A quantity rounded to the precision it is known to (`decimals` places,
// 0 for whole numbers), then written as csvNumber: a sum of values read with
// one decimal shows as "414.9", never as the float noise "414.90000000000003".
QString csvNumber(double value, int decimals);

// A date as ISO 8601 ("2026-04-09"); an invalid date gives an empty field.
QString csvDate(const QDate &date);

// The whole text: the header row, then every row, each line ended by CR LF,
// encoded as UTF-8 (no byte-order mark).
QByteArray csvText(const QStringList &header, const QList<QStringList> &rows);

// Writes csvText(header, rows) to `path` through a temporary file renamed over
// the target, so a failure leaves no partial file and any earlier file as it
// was. Throws UserError naming the file and why it could not be written.
void writeCsv(const QString &path, const QStringList &header, const QList<QStringList> &rows);

// How the fields of a CSV file are separated and how its numbers mark the
// decimals.
struct CsvConvention {
    QChar separator = QLatin1Char(',');   // ',', ';' or '\t'
    QChar decimalMark = QLatin1Char('.'); // '.' or ','
    bool operator==(const CsvConvention &) const = default;
};

// The conventions offered, the first being the default.
QList<CsvConvention> csvConventions();

// "comma-separated with decimal points", "semicolon-separated with decimal
// commas", "tab-separated with decimal points", ...
QString csvConventionText(const CsvConvention &convention);

// The same as one word pair for remembering ("semicolon comma"), and back;
// a word pair that names no offered convention gives the default.
QString csvConventionKey(const CsvConvention &convention);
CsvConvention csvConventionFromKey(const QString &key);

// csvText in `convention`: fields separated by its separator (quoted when they
// hold it), and every field written as a plain decimal number ("-12.5")
// written with its decimal mark ("-12,5").
QByteArray csvText(const QStringList &header, const QList<QStringList> &rows,
                   const CsvConvention &convention);
void writeCsv(const QString &path, const QStringList &header, const QList<QStringList> &rows,
              const CsvConvention &convention);

// The convention of the CSV text read from `file`. The separator is the one
// of comma, semicolon and tab that splits the header into two or more fields
// and every other line into as many; the decimal mark is a comma when the
// separator is not and numbers are written "1,5" (never "1.5"). Throws
// UserError naming the file and quoting the first line that decides it when
// no separator or more than one fits, or when numbers are written both ways.
CsvConvention DetectCsvConvention(const QString &text, const QString &file);

// `text`, written in `convention`, rewritten as comma-separated with decimal
// points, line for line (every record stays on the lines it was on, so a
// line number of the one is a line number of the other).
QString CsvTextToCommaPoint(const QString &text, const CsvConvention &convention);

// The records of `text` written in `convention`, blank lines left out, each
// with the line it starts on and its fields, unquoted, numbers written with
// a decimal comma ("12,5") rewritten with a decimal point ("12.5").
struct CsvRecord {
    int line = 1;
    QStringList fields;
};
QList<CsvRecord> CsvRecordsCommaPoint(const QString &text, const CsvConvention &convention);

} // namespace zarn
