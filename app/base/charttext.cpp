#include "base/charttext.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace zarn {

Ticks NiceTicks(double lo, double hi, int maxTicks) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 0;
        hi = 1;
    }
    if (hi < lo)
        std::swap(lo, hi);
    if (hi - lo < 1e-12 * std::max(1.0, std::abs(hi))) {
        const double pad = lo == 0 ? 1 : std::abs(lo) * 0.1;
        lo -= pad;
        hi += pad;
    }
    maxTicks = std::max(2, maxTicks);
    // The smallest step of 1, 2 or 5 times a power of ten whose ticks, from
    // the one at or below lo to the one at or above hi, are few enough.
    const double rough = (hi - lo) / (maxTicks - 1);
    double power = std::pow(10.0, std::floor(std::log10(rough)) - 1);
    Ticks t;
    for (int i = 0;; ++i) {
        const double step = power * (i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 5);
        if (i % 3 == 2)
            power *= 10;
        t.step = step;
        t.first = std::floor(lo / step + 1e-9) * step;
        t.last = std::ceil(hi / step - 1e-9) * step;
        if (std::lround((t.last - t.first) / step) + 1 <= maxTicks)
            break;
    }
    const double step = t.step;
    t.count = static_cast<int>(std::lround((t.last - t.first) / step)) + 1;
    t.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    return t;
}

QString TickLabel(double value, int decimals, const QString &unit, bool unitBefore) {
    QLocale english(QLocale::English, QLocale::UnitedStates);
    english.setNumberOptions(QLocale::DefaultNumberOptions);
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0)
        rounded = 0; // no "-0"
    QString text = english.toString(rounded, 'f', decimals);
    if (unit.isEmpty())
        return text;
    return unitBefore ? unit + u' ' + text : text + u' ' + unit;
}

QString UnitOfHeading(const QString &heading) {
    const qsizetype open = heading.lastIndexOf(u'(');
    const qsizetype close = heading.lastIndexOf(u')');
    if (open < 0 || close < open)
        return QString();
    return heading.mid(open + 1, close - open - 1).trimmed();
}

QString WrappedLabel(const QString &label, int width) {
    // Break points: after a blank; the separator stays on the line it ends.
    const QStringList words = label.split(u' ', Qt::SkipEmptyParts);
    QStringList lines;
    QString line;
    for (const QString &word : words) {
        if (line.isEmpty())
            line = word;
        else if (word == QStringLiteral("/"))
            line += QStringLiteral(" /"); // a separator ends the line it follows
        else if (line.size() + 1 + word.size() <= width)
            line += u' ' + word;
        else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(u'\n');
}

std::optional<QDate> DateOfDay(int year, int day) {
    const QDate first(year, 1, 1);
    if (!first.isValid() || day < 1 || day > first.daysInYear())
        return std::nullopt;
    return first.addDays(day - 1);
}

QString DayDateText(int year, int day) {
    const auto date = DateOfDay(year, day);
    return date ? QLocale(QLocale::English).toString(*date, QStringLiteral("d MMM")) : QString();
}

std::optional<int> DayOfYearFromText(const QString &text, int year) {
    const QString t = text.trimmed();
    const auto dayOf = [year](int month, int day) -> std::optional<int> {
        const QDate d(year, month, day);
        return d.isValid() ? std::optional<int>(d.dayOfYear()) : std::nullopt;
    };
    static const QRegularExpression number(QStringLiteral("^\\d{1,3}$"));
    if (number.match(t).hasMatch()) {
        const int day = t.toInt();
        return DateOfDay(year, day) ? std::optional<int>(day) : std::nullopt;
    }
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    if (const auto m = iso.match(t); m.hasMatch()) {
        if (m.captured(1).toInt() != year)
            return std::nullopt;
        return dayOf(m.captured(2).toInt(), m.captured(3).toInt());
    }
    static const QRegularExpression numeric(QStringLiteral("^(\\d{1,2})[/.](\\d{1,2})$"));
    if (const auto m = numeric.match(t); m.hasMatch())
        return dayOf(m.captured(2).toInt(), m.captured(1).toInt());
    static const QRegularExpression named(QStringLiteral("^(\\d{1,2})\\s*([A-Za-z]{3,})\\.?$"));
    if (const auto m = named.match(t); m.hasMatch()) {
        const QString name = m.captured(2).toLower();
        const QLocale english(QLocale::English);
        for (int month = 1; month <= 12; ++month) {
            const QString full = english.monthName(month).toLower();
            if (full.startsWith(name))
                return dayOf(month, m.captured(1).toInt());
        }
    }
    return std::nullopt;
}

QString DaysFromDates(const QString &list, int year) {
    QStringList items = list.split(u',');
    for (QString &item : items) {
        if (const auto day = DayOfYearFromText(item, year))
            item = QString::number(*day);
        else
            item = item.trimmed();
    }
    return items.join(QStringLiteral(", "));
}

QString DatesOfDays(const QString &list, int year) {
    QStringList dates;
    for (const QString &item : list.split(u',')) {
        const auto day = DayOfYearFromText(item, year);
        dates << (day ? DayDateText(year, *day) : QStringLiteral("?"));
    }
    if (dates.size() == dates.count(QStringLiteral("?")))
        return QString();
    return dates.join(QStringLiteral(", ")) + u' ' + QString::number(year);
}

QString DayOfYearTip(const QString &dayText, const QString &yearText) {
    bool dayOk = false, yearOk = false;
    const double dayValue = dayText.trimmed().toDouble(&dayOk);
    int year = yearText.trimmed().toInt(&yearOk);
    if (!dayOk || !yearOk || year < 0 || dayValue != std::floor(dayValue))
        return QString();
    if (year < 100)
        year = FullYear(year);
    const int day = static_cast<int>(dayValue);
    const QString date = DayDateText(year, day);
    if (date.isEmpty())
        return QString();
    return QStringLiteral("Day %1 of %2 is %3 %2.").arg(day).arg(year).arg(date);
}

int FullYear(int twoDigits) {
    return twoDigits >= 50 ? 1900 + twoDigits : 2000 + twoDigits;
}

} // namespace zarn
