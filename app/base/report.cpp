#include "base/report.h"

#include "base/numbers.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace zarn {

namespace {

constexpr int kMostDecimals = 7;

// "Biomass (t/ha)" -> "Biomass", "t/ha".
ReportColumn columnFromHeading(const QString &heading) {
    static const QRegularExpression unitAtEnd(QStringLiteral("^(.*\\S)\\s*\\(([^()]+)\\)$"));
    const QRegularExpressionMatch m = unitAtEnd.match(heading.trimmed());
    if (m.hasMatch())
        return {m.captured(1), m.captured(2), -1, false};
    return {heading.trimmed(), QString(), -1, false};
}

// The decimal places of a number's text ("12.50" has 2).
int decimalsOf(const QString &text) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(text.size() - point - 1);
}

// "-12.5", "0", "3": optional minus, digits, optionally a point and digits.
bool isPlainNumber(const QString &text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == QLatin1Char('-'))
        ++i;
    const qsizetype digits = i;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i == digits)
        return false;
    if (i == n)
        return true;
    if (text[i] != QLatin1Char('.'))
        return false;
    const qsizetype fraction = ++i;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    return i == n && i > fraction;
}

} // namespace

QString ReportColumn::heading() const {
    return unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit);
}

ReportColumn *ReportTable::column(const QString &name) {
    for (ReportColumn &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

ReportTable tableFromCsv(const QString &title, const QStringList &header,
                         const QList<QStringList> &rows) {
    static const QRegularExpression date(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    static const QRegularExpression dateTime(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}(:[0-9]{2}(\\.[0-9]+)?)?$"));
    ReportTable table;
    table.title = title;
    for (const QString &h : header)
        table.columns << columnFromHeading(h);
    table.rows.reserve(rows.size());
    for (const QStringList &row : rows) {
        QVariantList cells;
        cells.reserve(row.size());
        for (const QString &field : row) {
            if (field.isEmpty()) {
                cells << QVariant();
            } else if (isPlainNumber(field)) {
                cells << field.toDouble();
            } else if (field.size() == 10 && date.match(field).hasMatch() &&
                       QDate::fromString(field, Qt::ISODate).isValid()) {
                cells << QDate::fromString(field, Qt::ISODate);
            } else if (field.size() > 10 && dateTime.match(field).hasMatch() &&
                       QDateTime::fromString(field, Qt::ISODate).isValid()) {
                cells << QDateTime::fromString(field, Qt::ISODate);
            } else {
                cells << field;
            }
        }
        table.rows << cells;
    }
    return table;
}

ReportTable tableFromShownTexts(const QString &title, const QStringList &header,
                                const QList<QStringList> &rows) {
    static const QRegularExpression number(
        QStringLiteral("^-?([0-9]+|[0-9]{1,3}(,[0-9]{3})+)(\\.[0-9]+)?$"));
    ReportTable table;
    table.title = title;
    for (const QString &h : header)
        table.columns << columnFromHeading(h);
    QList<int> shownDecimals(header.size(), -1);
    for (const QStringList &row : rows) {
        QVariantList cells;
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QString text = row[c].trimmed();
            if (text.isEmpty()) {
                cells << QVariant();
            } else if (number.match(text).hasMatch()) {
                QString plain = text;
                plain.remove(QLatin1Char(','));
                cells << plain.toDouble();
                if (c < shownDecimals.size())
                    shownDecimals[c] = std::max(shownDecimals[c], decimalsOf(plain));
            } else {
                cells << text;
            }
        }
        table.rows << cells;
    }
    for (qsizetype c = 0; c < table.columns.size(); ++c)
        if (shownDecimals[c] >= 0)
            table.columns[c].decimals = shownDecimals[c];
    return table;
}

int columnDecimals(const ReportTable &table, int column) {
    if (column < table.columns.size() && table.columns[column].decimals >= 0)
        return table.columns[column].decimals;
    int most = 0;
    for (const QVariantList &row : table.rows) {
        if (column >= row.size() || row[column].typeId() != QMetaType::Double)
            continue;
        most = std::max(most, shownDecimals(row[column].toDouble()));
        if (most >= kMostDecimals)
            return kMostDecimals;
    }
    return most;
}

int shownDecimals(double value) {
    if (!std::isfinite(value) || (value == std::floor(value) && std::fabs(value) < 1e15))
        return 0;
    return decimalsOf(PlainDecimal(value));
}

QString reportNumber(double value, int decimals) {
    if (!std::isfinite(value))
        return QString();
    QString text = QString::number(value, 'f', std::clamp(decimals, 0, 15));
    static const QRegularExpression negativeZero(QStringLiteral("^-0(\\.0*)?$"));
    if (negativeZero.match(text).hasMatch())
        text.remove(0, 1);
    return text;
}

QString reportCellText(const QVariant &cell, int decimals) {
    switch (cell.typeId()) {
    case QMetaType::Double:
        return reportNumber(cell.toDouble(), decimals);
    case QMetaType::QDate:
        return cell.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return cell.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    default:
        return cell.toString();
    }
}

} // namespace zarn
