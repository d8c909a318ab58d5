#include "base/workbook.h"

#include "base/messages.h"
#include "base/textfiles.h"
#include "base/usererror.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <deque>
#include <xlsxwriter.h>

namespace zarn {

namespace {

const QString kTitle = QStringLiteral("Export Excel");
constexpr int kMaxRows = 1048576;
constexpr int kMaxText = 32767;
// Excel counts days from 1899-12-30; 25569 days lie between it and 1970-01-01.
constexpr double kExcelDayOfUnixEpoch = 25569;

double excelDay(const QDate &date) {
    return double(QDate(1899, 12, 30).daysTo(date));
}

double excelDayTime(const QDateTime &time) {
    const QDateTime local = time.toLocalTime();
    return excelDay(local.date()) + local.time().msecsSinceStartOfDay() / 86400000.0;
}

// One workbook being written: the library's handles and the texts they point
// to, kept until the workbook is closed.
class Book {
public:
    explicit Book(const QString &file, const QString &tmpdir) {
        m_tmpdir = tmpdir.toLocal8Bit();
        lxw_workbook_options options{};
        options.tmpdir = m_tmpdir.data();
        m_book = workbook_new_opt(file.toLocal8Bit().constData(), &options);
        if (!m_book)
            throw UserError(
                kTitle,
                QStringLiteral("The workbook could not be started in %1.").arg(printable(tmpdir)));
        m_bold = workbook_add_format(m_book);
        format_set_bold(m_bold);
        m_heading = workbook_add_format(m_book);
        format_set_bold(m_heading);
        format_set_text_wrap(m_heading);
        format_set_align(m_heading, LXW_ALIGN_VERTICAL_TOP);
        m_wrap = workbook_add_format(m_book);
        format_set_text_wrap(m_wrap);
        format_set_align(m_wrap, LXW_ALIGN_VERTICAL_TOP);
    }
    ~Book() {
        if (m_book)
            workbook_close(m_book); // only after a failure: frees what was made
    }
    Book(const Book &) = delete;
    Book &operator=(const Book &) = delete;

    void close() {
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        if (error != LXW_NO_ERROR)
            throw UserError(kTitle, QStringLiteral("The workbook could not be assembled: %1.")
                                        .arg(QString::fromUtf8(lxw_strerror(error))));
    }

    const char *text(const QString &s) {
        m_texts.push_back(s.left(kMaxText).toUtf8());
        return m_texts.back().constData();
    }

    // A sheet named after `wanted`: the characters Excel refuses replaced,
    // at most 31 characters, and a number added when the name is taken.
    lxw_worksheet *sheet(const QString &wanted, QString *given) {
        static const QRegularExpression refused(QStringLiteral("[\\[\\]:*?/\\\\]"));
        QString base = wanted;
        base.replace(refused, QStringLiteral(" "));
        base = base.simplified();
        while (base.startsWith(QLatin1Char('\'')))
            base.remove(0, 1);
        while (base.endsWith(QLatin1Char('\'')))
            base.chop(1);
        if (base.isEmpty())
            base = QStringLiteral("Sheet");
        QString name = base.left(31);
        for (int n = 2; m_sheetNames.contains(name.toLower()); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            name = base.left(31 - suffix.size()) + suffix;
        }
        m_sheetNames.insert(name.toLower());
        *given = name;
        lxw_worksheet *ws = workbook_add_worksheet(m_book, text(name));
        if (!ws)
            throw UserError(kTitle, QStringLiteral("The workbook could not take a sheet named "
                                                   "\"%1\".")
                                        .arg(printable(name)));
        return ws;
    }

    // The format that writes numbers with `decimals` places, or dates and
    // times by `pattern` when it is given.
    lxw_format *numberFormat(int decimals) {
        const QString pattern =
            decimals <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, '0');
        return format(pattern);
    }
    lxw_format *format(const QString &pattern) {
        auto it = m_formats.find(pattern);
        if (it != m_formats.end())
            return *it;
        lxw_format *f = workbook_add_format(m_book);
        format_set_num_format(f, text(pattern));
        m_formats.insert(pattern, f);
        return f;
    }

    lxw_workbook *book() const { return m_book; }
    lxw_format *bold() const { return m_bold; }
    lxw_format *heading() const { return m_heading; }
    lxw_format *wrap() const { return m_wrap; }

private:
    QByteArray m_tmpdir;
    lxw_workbook *m_book = nullptr;
    lxw_format *m_bold = nullptr;
    lxw_format *m_heading = nullptr;
    lxw_format *m_wrap = nullptr;
    std::deque<QByteArray> m_texts;
    QSet<QString> m_sheetNames;
    QHash<QString, lxw_format *> m_formats;
};

void check(lxw_error error, const QString &sheet) {
    if (error != LXW_NO_ERROR)
        throw UserError(kTitle, QStringLiteral("The sheet \"%1\" could not be written: %2.")
                                    .arg(printable(sheet), QString::fromUtf8(lxw_strerror(error))));
}

// A value of the inputs sheet: a plain number is stored as a number.
void writeValue(Book &book, lxw_worksheet *ws, int row, int col, const QString &value,
                const QString &sheet) {
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (number.match(value).hasMatch()) {
        const qsizetype point = value.indexOf(QLatin1Char('.'));
        const int decimals = point < 0 ? 0 : int(value.size() - point - 1);
        check(worksheet_write_number(ws, row, col, value.toDouble(), book.numberFormat(decimals)),
              sheet);
    } else {
        check(worksheet_write_string(ws, row, col, book.text(value), nullptr), sheet);
    }
}

void writeInputs(Book &book, const Report &report) {
    QString name;
    lxw_worksheet *ws = book.sheet(QStringLiteral("Inputs"), &name);
    worksheet_set_column(ws, 0, 0, 28, nullptr);
    worksheet_set_column(ws, 1, 1, 60, nullptr);
    int row = 0;
    check(worksheet_write_string(ws, row++, 0, book.text(report.title), book.bold()), name);
    check(worksheet_write_string(ws, row, 0, "Made", nullptr), name);
    check(worksheet_write_number(ws, row++, 1, excelDayTime(report.made),
                                 book.format(QStringLiteral("yyyy-mm-dd hh:mm"))),
          name);
    ++row;
    check(worksheet_write_string(ws, row, 0, "Input", book.heading()), name);
    check(worksheet_write_string(ws, row++, 1, "Value", book.heading()), name);
    for (const auto &[input, value] : report.inputs) {
        check(worksheet_write_string(ws, row, 0, book.text(input), nullptr), name);
        writeValue(book, ws, row++, 1, value, name);
    }
    if (!report.notes.isEmpty()) {
        ++row;
        check(worksheet_write_string(ws, row++, 0, "What the figures include", book.heading()),
              name);
        for (const QString &note : report.notes)
            check(worksheet_write_string(ws, row++, 0, book.text(note), nullptr), name);
    }
}

void writeTable(Book &book, const ReportTable &table) {
    QString name;
    lxw_worksheet *ws = book.sheet(table.title, &name);
    if (table.rows.size() + 1 > kMaxRows)
        throw UserError(kTitle, QStringLiteral("The table \"%1\" has %2 rows; a sheet holds at "
                                               "most %3.")
                                    .arg(printable(table.title))
                                    .arg(table.rows.size())
                                    .arg(kMaxRows - 1));
    const int columns = int(table.columns.size());
    QList<lxw_format *> numberFormats;
    QList<int> widths;
    for (int c = 0; c < columns; ++c) {
        numberFormats << book.numberFormat(columnDecimals(table, c));
        const QString heading = table.columns[c].heading();
        widths << std::clamp(int(heading.size()), 8, 24);
        check(worksheet_write_string(ws, 0, lxw_col_t(c), book.text(heading), book.heading()),
              name);
    }
    lxw_format *dateFormat = book.format(QStringLiteral("yyyy-mm-dd"));
    lxw_format *timeFormat = book.format(QStringLiteral("yyyy-mm-dd hh:mm"));
    lxw_row_t row = 1;
    for (const QVariantList &cells : table.rows) {
        const int n = std::min(columns, int(cells.size()));
        for (int c = 0; c < n; ++c) {
            const QVariant &cell = cells[c];
            lxw_error error = LXW_NO_ERROR;
            switch (cell.typeId()) {
            case QMetaType::Double: {
                const double v = cell.toDouble();
                if (std::isfinite(v))
                    error = worksheet_write_number(ws, row, lxw_col_t(c), v,
                                                   table.columns[c].decimalsPerCell
                                                       ? book.numberFormat(shownDecimals(v))
                                                       : numberFormats[c]);
                break;
            }
            case QMetaType::QDate:
                if (cell.toDate().isValid()) {
                    error = worksheet_write_number(ws, row, lxw_col_t(c), excelDay(cell.toDate()),
                                                   dateFormat);
                    widths[c] = std::max(widths[c], 11);
                }
                break;
            case QMetaType::QDateTime:
                if (cell.toDateTime().isValid()) {
                    error = worksheet_write_number(ws, row, lxw_col_t(c),
                                                   excelDayTime(cell.toDateTime()), timeFormat);
                    widths[c] = std::max(widths[c], 17);
                }
                break;
            default:
                if (cell.isValid()) {
                    const QString s = cell.toString();
                    if (!s.isEmpty()) {
                        error =
                            worksheet_write_string(ws, row, lxw_col_t(c), book.text(s), nullptr);
                        if (row < 200)
                            widths[c] = std::max(widths[c], std::min(int(s.size()) + 1, 40));
                    }
                }
            }
            check(error, name);
        }
        ++row;
    }
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c] + 1, nullptr);
    worksheet_freeze_panes(ws, 1, 0);
}

void writeChart(Book &book, const ReportChart &chart, int number) {
    QList<const ReportSeries *> drawn;
    for (const ReportSeries &s : chart.series)
        if (!s.points.isEmpty())
            drawn << &s;
    if (drawn.isEmpty())
        return;
    QString name;
    const QString title =
        chart.title.isEmpty() ? QStringLiteral("Chart %1").arg(number) : chart.title;
    // The sheet is named by the chart's title, cut to leave room for " chart".
    lxw_worksheet *ws = book.sheet(title.left(25).trimmed() + QStringLiteral(" chart"), &name);
    const char *sheet = book.text(name);
    lxw_format *xFormat = chart.xIsDate ? book.format(QStringLiteral("yyyy-mm-dd")) : nullptr;

    lxw_chart *c = nullptr;
    int dataColumns = 0;
    if (chart.kind == ReportChart::Kind::XY) {
        bool anyLine = false;
        for (const ReportSeries *s : drawn)
            anyLine = anyLine || s->line;
        c = workbook_add_chart(book.book(),
                               anyLine ? LXW_CHART_SCATTER_STRAIGHT : LXW_CHART_SCATTER);
        for (int k = 0; k < drawn.size(); ++k) {
            const ReportSeries &s = *drawn[k];
            const lxw_col_t xc = lxw_col_t(2 * k), yc = lxw_col_t(2 * k + 1);
            check(worksheet_write_string(
                      ws, 0, xc,
                      book.text(chart.xTitle.isEmpty() ? QStringLiteral("x") : chart.xTitle),
                      book.heading()),
                  name);
            check(worksheet_write_string(ws, 0, yc, book.text(s.name), book.heading()), name);
            lxw_row_t r = 1;
            for (const QPointF &p : s.points) {
                if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                    continue;
                const double x = chart.xIsDate ? p.x() + kExcelDayOfUnixEpoch : p.x();
                check(worksheet_write_number(ws, r, xc, x, xFormat), name);
                check(worksheet_write_number(ws, r, yc, p.y(), nullptr), name);
                ++r;
            }
            if (r == 1)
                continue;
            lxw_chart_series *series = chart_add_series(c, nullptr, nullptr);
            chart_series_set_categories(series, sheet, 1, xc, r - 1, xc);
            chart_series_set_values(series, sheet, 1, yc, r - 1, yc);
            chart_series_set_name(series, book.text(s.name));
            if (!s.line) {
                lxw_chart_line none{};
                none.none = LXW_TRUE;
                chart_series_set_line(series, &none);
                chart_series_set_marker_type(series, LXW_CHART_MARKER_CIRCLE);
                chart_series_set_marker_size(series, 5);
            }
        }
        dataColumns = int(2 * drawn.size());
        if (chart.xIsDate)
            chart_axis_set_num_format(c->x_axis, "yyyy-mm-dd");
    } else {
        c = workbook_add_chart(book.book(), chart.kind == ReportChart::Kind::HorizontalBars
                                                ? LXW_CHART_BAR
                                                : LXW_CHART_COLUMN);
        check(worksheet_write_string(
                  ws, 0, 0,
                  book.text(chart.xTitle.isEmpty() ? QStringLiteral("Category") : chart.xTitle),
                  book.heading()),
              name);
        const int n = int(chart.categories.size());
        for (int i = 0; i < n; ++i)
            check(worksheet_write_string(ws, lxw_row_t(i + 1), 0, book.text(chart.categories[i]),
                                         nullptr),
                  name);
        for (int k = 0; k < drawn.size(); ++k) {
            const ReportSeries &s = *drawn[k];
            const lxw_col_t col = lxw_col_t(k + 1);
            check(worksheet_write_string(ws, 0, col, book.text(s.name), book.heading()), name);
            for (const QPointF &p : s.points) {
                const int i = int(std::lround(p.x()));
                if (i >= 0 && i < n && std::isfinite(p.y()))
                    check(worksheet_write_number(ws, lxw_row_t(i + 1), col, p.y(), nullptr), name);
            }
            lxw_chart_series *series = chart_add_series(c, nullptr, nullptr);
            if (n > 0) {
                chart_series_set_categories(series, sheet, 1, 0, lxw_row_t(n), 0);
                chart_series_set_values(series, sheet, 1, col, lxw_row_t(n), col);
            }
            chart_series_set_name(series, book.text(s.name));
        }
        dataColumns = int(drawn.size()) + 1;
    }
    worksheet_set_column(ws, 0, lxw_col_t(dataColumns - 1), 14, nullptr);
    chart_title_set_name(c, book.text(title));
    if (!chart.xTitle.isEmpty())
        chart_axis_set_name(c->x_axis, book.text(chart.xTitle));
    if (!chart.yTitle.isEmpty())
        chart_axis_set_name(c->y_axis, book.text(chart.yTitle));
    lxw_chart_options placing{};
    placing.x_offset = 10;
    placing.y_offset = 10;
    placing.x_scale = 1.6;
    placing.y_scale = 1.6;
    check(worksheet_insert_chart_opt(ws, 1, lxw_col_t(dataColumns + 1), c, &placing), name);
    worksheet_freeze_panes(ws, 1, 0);
}

} // namespace

QByteArray WorkbookBytes(const Report &report) {
    // The library assembles the workbook from files of its own; all of them,
    // and the workbook, are made in a private folder that goes with this call.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw UserError(kTitle, QStringLiteral("No temporary folder could be made for the "
                                               "workbook (%1).")
                                    .arg(dir.errorString()));
    const QString file = dir.filePath(QStringLiteral("workbook.xlsx"));
    {
        Book book(file, dir.path());
        writeInputs(book, report);
        for (const ReportTable &table : report.tables)
            writeTable(book, table);
        int number = 0;
        for (const ReportChart &chart : report.charts)
            writeChart(book, chart, ++number);
        book.close();
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(kTitle, QStringLiteral("The assembled workbook could not be read back "
                                               "(%1).")
                                    .arg(f.errorString()));
    return f.readAll();
}

void WriteWorkbook(const QString &path, const Report &report) {
    writeBytesAt(path, WorkbookBytes(report), QStringLiteral("exporting a workbook"));
}

} // namespace zarn
