#pragma once
// Tables exported for spreadsheets and reports: RFC 4180 comma-separated
// values in UTF-8, a header row, CR LF line ends, numbers in plain decimal
// form with '.', dates as ISO 8601 (YYYY-MM-DD).
//
// Every window that offers "Export CSV..." builds its rows with csvNumber and
// csvDate and writes them with writeCsv, so all exports read back the same way.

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

} // namespace zarn
