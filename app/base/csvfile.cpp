#include "base/csvfile.h"

#include "base/textfiles.h"

#include <charconv>
#include <cmath>

namespace zarn {

QString csvField(const QString &text) {
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
                       text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvNumber(double value, int decimals) {
    if (!std::isfinite(value))
        return QString();
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    return std::isfinite(rounded) ? csvNumber(rounded) : csvNumber(value);
}

QString csvNumber(double value) {
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");
    // Shortest fixed-point text that reads back as the same double; 330
    // characters hold the longest (the smallest subnormal).
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

QString csvDate(const QDate &date) {
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QByteArray csvText(const QStringList &header, const QList<QStringList> &rows) {
    QString text;
    const auto addLine = [&text](const QStringList &fields) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            text += csvField(fields[i]);
        }
        text += QStringLiteral("\r\n");
    };
    addLine(header);
    for (const QStringList &row : rows)
        addLine(row);
    return text.toUtf8();
}

void writeCsv(const QString &path, const QStringList &header, const QList<QStringList> &rows) {
    writeBytesAt(path, csvText(header, rows), QStringLiteral("exporting a table"));
}

} // namespace zarn
