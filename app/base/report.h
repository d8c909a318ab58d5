#pragma once
// A report of a window, as it is taken out of the program: the inputs that
// produced it, its tables with units, its charts and what each balance or
// margin includes. The workbook writer (workbook.h) and the PDF report
// (windows/pdfreport.h) both write this one description, so a workbook and a
// printed report of the same window show the same numbers.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zarn {

// One column of a table. `decimals` is the number of decimal places numbers
// are shown with; -1 takes the most any of its numbers needs when shown as the
// windows show numbers without a pattern (at most 7 significant digits).
struct ReportColumn {
    QString name = {};
    QString unit = {}; // "" when the column has none
    int decimals = -1;
    // Each number keeps the decimals it needs of its own (a column of values
    // of different kinds, as a list of captions and values).
    bool decimalsPerCell = false;

    // "Biomass (t/ha)", or the name alone.
    QString heading() const;
};

// A table: every cell is a double (a number), a QDate, a QDateTime, a QString
// or an invalid QVariant (an empty cell).
struct ReportTable {
    QString title = {};
    QList<ReportColumn> columns = {};
    QList<QVariantList> rows = {};

    // The column called `name` (case-insensitive), or nullptr.
    ReportColumn *column(const QString &name);
};

struct ReportSeries {
    QString name = {};
    QList<QPointF> points = {}; // x, y; for bars x is the category's index
    bool line = true;           // drawn as a line; false: markers only
};

struct ReportChart {
    enum class Kind { XY, Bars, HorizontalBars };
    QString title;
    Kind kind = Kind::XY;
    QString xTitle;
    QString yTitle;
    bool xIsDate = false;   // x values are days since 1970-01-01
    QStringList categories; // of bars, in the order of their x index
    QList<ReportSeries> series;
};

struct Report {
    QString title;
    QDateTime made = QDateTime::currentDateTime();
    QList<QPair<QString, QString>> inputs; // name, value as shown
    QList<ReportTable> tables;
    QList<ReportChart> charts;
    QStringList notes; // what each balance or margin includes, one paragraph each
};

// A table from the header and rows of a window's "Export CSV...": a field
// written as a number in plain decimal form ("-12.5") becomes a number, an
// ISO date ("2026-04-09") a date, an ISO date and time a date and time, any
// other field text, and an empty field an empty cell. A heading
// "Name (unit)" gives the column's name and unit.
ReportTable tableFromCsv(const QString &title, const QStringList &header,
                         const QList<QStringList> &rows);

// A table from texts as a window shows them (a table widget's cells): a text
// that reads as a number ("-0.25", "1,234.5" with thousands separators)
// becomes that number with as many decimals as are shown; anything else
// stays text.
ReportTable tableFromShownTexts(const QString &title, const QStringList &header,
                                const QList<QStringList> &rows);

// The decimal places a column's numbers are written with: the column's own
// `decimals`, else the most that any of its numbers needs (at most 7).
int columnDecimals(const ReportTable &table, int column);

// The decimal places of one number as the windows show it without a pattern
// (at most 7 significant digits, no trailing zeros).
int shownDecimals(double value);

// The number as written in a report: `decimals` places, '.' as the point.
QString reportNumber(double value, int decimals);

// The text of any cell as written in a printed report.
QString reportCellText(const QVariant &cell, int decimals);

} // namespace zarn
