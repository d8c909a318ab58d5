#include "base/windows/pdfreport.h"

#include "base/textfiles.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace zarn {

namespace {

constexpr int kResolution = 300; // dots per inch of the page's coordinates

// One pass over the report: lays out every page and, when `paint`, draws it.
// The first pass counts the pages so the second can write "Page n of N".
class Layout {
public:
    Layout(QPdfWriter &writer, const Report &report, int totalPages)
        : m_writer(writer), m_report(report), m_total(totalPages), m_painter(&writer) {
        m_area = QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
        m_area.setBottom(m_area.bottom() - mm(8)); // room for the page line
        m_y = m_area.top();
    }
    ~Layout() { m_painter.end(); }

    int pages() const { return m_page; }

    void run(const QList<PdfFigure> &figures) {
        setFont(16, true);
        paragraph(m_report.title);
        setFont(9, false);
        paragraph(QStringLiteral("Made %1").arg(
            m_report.made.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        space(4);
        if (!m_report.inputs.isEmpty()) {
            heading(QStringLiteral("Inputs"));
            setFont(9, false);
            qreal keyWidth = 0;
            for (const auto &[key, value] : m_report.inputs)
                keyWidth = std::max(keyWidth, metrics().horizontalAdvance(key));
            keyWidth = std::min(keyWidth + mm(4), m_area.width() / 2);
            for (const auto &[key, value] : m_report.inputs)
                pair(key, value, keyWidth);
            space(4);
        }
        if (!m_report.notes.isEmpty()) {
            heading(QStringLiteral("What the figures include"));
            setFont(9, false);
            for (const QString &note : m_report.notes) {
                paragraph(note);
                space(1.5);
            }
            space(3);
        }
        for (const ReportTable &table : m_report.tables)
            printTable(table);
        for (const PdfFigure &figure : figures)
            printFigure(figure);
        footer();
    }

private:
    qreal mm(qreal millimetres) const { return millimetres * kResolution / 25.4; }
    QFontMetricsF metrics() const { return QFontMetricsF(m_painter.font(), &m_writer); }

    void setFont(qreal points, bool bold) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(points);
        f.setBold(bold);
        m_painter.setFont(f);
    }

    void footer() {
        const QFont kept = m_painter.font();
        setFont(8, false);
        const QRectF line(m_area.left(), m_area.bottom() + mm(3), m_area.width(), mm(5));
        m_painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_report.title);
        m_painter.drawText(
            line, Qt::AlignRight | Qt::AlignVCenter,
            QStringLiteral("Page %1 of %2").arg(m_page).arg(std::max(m_total, m_page)));
        m_painter.setFont(kept);
    }

    void newPage() {
        footer();
        m_writer.newPage();
        ++m_page;
        m_y = m_area.top();
    }

    // Room for `height` on this page, starting a new page when there is none
    // (a block taller than a page starts on a fresh page and is cut there).
    void need(qreal height) {
        if (m_y + height > m_area.bottom() && m_y > m_area.top())
            newPage();
    }

    void space(qreal millimetres) { m_y += mm(millimetres); }

    void heading(const QString &text) {
        setFont(12, true);
        need(metrics().height() * 3);
        paragraph(text);
        space(1);
    }

    void paragraph(const QString &text) {
        const QRectF bounds = metrics().boundingRect(QRectF(m_area.left(), 0, m_area.width(), 1e6),
                                                     Qt::TextWordWrap, text);
        need(bounds.height());
        m_painter.drawText(QRectF(m_area.left(), m_y, m_area.width(), bounds.height()),
                           Qt::TextWordWrap, text);
        m_y += bounds.height();
    }

    void pair(const QString &key, const QString &value, qreal keyWidth) {
        const qreal valueWidth = m_area.width() - keyWidth;
        const QRectF bounds =
            metrics().boundingRect(QRectF(0, 0, valueWidth, 1e6), Qt::TextWordWrap, value);
        const qreal h = std::max(bounds.height(), metrics().height());
        need(h);
        m_painter.drawText(QRectF(m_area.left(), m_y, keyWidth, h), Qt::TextWordWrap, key);
        m_painter.drawText(QRectF(m_area.left() + keyWidth, m_y, valueWidth, h), Qt::TextWordWrap,
                           value);
        m_y += h;
    }

    void printTable(const ReportTable &table) {
        heading(table.title);
        if (table.rows.size() > kMostPrintedRows) {
            setFont(9, false);
            paragraph(QStringLiteral("%1 rows: too many to print; they are in the Excel workbook "
                                     "and the CSV export of this window.")
                          .arg(table.rows.size()));
            space(4);
            return;
        }
        const int columns = int(table.columns.size());
        if (columns == 0)
            return;
        QList<int> decimals;
        QStringList headings;
        for (int c = 0; c < columns; ++c) {
            decimals << columnDecimals(table, c);
            headings << table.columns[c].heading();
        }
        QList<QStringList> cells;
        for (const QVariantList &row : table.rows) {
            QStringList texts;
            for (int c = 0; c < columns; ++c) {
                const QVariant cell = row.value(c);
                const bool own =
                    table.columns[c].decimalsPerCell && cell.typeId() == QMetaType::Double;
                texts << reportCellText(cell, own ? shownDecimals(cell.toDouble()) : decimals[c]);
            }
            cells << texts;
        }
        // Column widths by the widest text (headings wrap at words), the
        // font made smaller until the table fits the page's width.
        qreal points = 8.5;
        QList<qreal> widths;
        const auto measure = [&] {
            setFont(points, false);
            widths.clear();
            for (int c = 0; c < columns; ++c) {
                qreal w = 0;
                for (const QStringList &texts : cells)
                    w = std::max(w, metrics().horizontalAdvance(texts[c]));
                setFont(points, true);
                for (const QString &word : headings[c].split(QLatin1Char(' ')))
                    w = std::max(w, metrics().horizontalAdvance(word));
                setFont(points, false);
                widths << std::min(w + mm(2), m_area.width() / 2.5);
            }
        };
        measure();
        const auto total = [&] {
            qreal sum = 0;
            for (qreal w : widths)
                sum += w;
            return sum;
        };
        while (total() > m_area.width() && points > 5) {
            points -= 0.5;
            measure();
        }
        const qreal scale = total() > m_area.width() ? m_area.width() / total() : 1.0;
        for (qreal &w : widths)
            w *= scale;
        const auto isNumber = [&](int c) {
            for (const QVariantList &row : table.rows)
                if (row.value(c).typeId() == QMetaType::Double)
                    return true;
            return false;
        };
        QList<bool> right;
        for (int c = 0; c < columns; ++c)
            right << isNumber(c);

        const auto headerRow = [&] {
            setFont(points, true);
            qreal h = metrics().height();
            for (int c = 0; c < columns; ++c)
                h = std::max(h, metrics()
                                    .boundingRect(QRectF(0, 0, widths[c] - mm(1), 1e6),
                                                  Qt::TextWordWrap, headings[c])
                                    .height());
            need(h + metrics().height() * 2);
            qreal x = m_area.left();
            for (int c = 0; c < columns; ++c) {
                m_painter.drawText(QRectF(x, m_y, widths[c] - mm(1), h),
                                   Qt::TextWordWrap | Qt::AlignBottom |
                                       (right[c] ? Qt::AlignRight : Qt::AlignLeft),
                                   headings[c]);
                x += widths[c];
            }
            m_y += h + mm(0.5);
            m_painter.drawLine(QPointF(m_area.left(), m_y), QPointF(x, m_y));
            m_y += mm(0.5);
            setFont(points, false);
        };
        headerRow();
        const qreal rowHeight = metrics().height();
        for (const QStringList &texts : cells) {
            if (m_y + rowHeight > m_area.bottom()) {
                newPage();
                headerRow();
            }
            qreal x = m_area.left();
            for (int c = 0; c < columns; ++c) {
                m_painter.drawText(QRectF(x, m_y, widths[c] - mm(1), rowHeight),
                                   Qt::AlignVCenter | (right[c] ? Qt::AlignRight : Qt::AlignLeft),
                                   texts[c]);
                x += widths[c];
            }
            m_y += rowHeight;
        }
        space(6);
    }

    void printFigure(const PdfFigure &figure) {
        const qreal height = std::min(m_area.width() * 0.62, m_area.height() * 0.8);
        setFont(12, true);
        need(metrics().height() * 1.5 + height);
        paragraph(figure.title);
        space(1);
        const QRectF area(m_area.left(), m_y, m_area.width(), height);
        m_painter.save();
        figure.paint(m_painter, area);
        m_painter.restore();
        m_y += height;
        space(6);
    }

    QPdfWriter &m_writer;
    const Report &m_report;
    int m_total = 0;
    QPainter m_painter;
    QRectF m_area;
    qreal m_y = 0;
    int m_page = 1;
};

int layOut(QIODevice *device, const Report &report, const QList<PdfFigure> &figures,
           int totalPages) {
    QPdfWriter writer(device);
    writer.setResolution(kResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Tarnwick (ZARN)"));
    Layout layout(writer, report, totalPages);
    layout.run(figures);
    return layout.pages();
}

} // namespace

QByteArray PdfReportBytes(const Report &report, const QList<PdfFigure> &figures) {
    QByteArray counted;
    int pages = 0;
    {
        QBuffer buffer(&counted);
        buffer.open(QIODevice::WriteOnly);
        pages = layOut(&buffer, report, figures, 0);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    layOut(&buffer, report, figures, pages);
    buffer.close();
    return bytes;
}

void WritePdfReport(const QString &path, const Report &report, const QList<PdfFigure> &figures) {
    writeBytesAt(path, PdfReportBytes(report, figures), QStringLiteral("writing a PDF report"));
}

} // namespace zarn
