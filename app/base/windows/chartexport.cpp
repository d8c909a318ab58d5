#include "base/windows/chartexport.h"

#include "base/csvfile.h"
#include "base/messages.h"
#include "base/textfiles.h"
#include "base/windows/savefile.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

namespace zarn {

void saveChartImage(QChartView *view, const QString &path) {
    const QSize size = view->size().expandedTo(QSize(200, 150));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(view->chart() ? view->chart()->title() : QString());
        QPainter painter(&svg);
        view->render(&painter, QRectF(QPoint(0, 0), size), QRect(QPoint(0, 0), size));
        painter.end();
    } else {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        view->render(&painter, QRectF(QPoint(0, 0), size), QRect(QPoint(0, 0), size));
        painter.end();
        image.save(&buffer, "PNG");
    }
    buffer.close();
    writeBytesAt(path, bytes, QStringLiteral("saving a chart"));
}

QString saveChartAs(QChartView *view, QWidget *parent) {
    QString path = chooseSaveFile(parent, QStringLiteral("Save chart"), QString(),
                                  QStringLiteral("PNG image (*.png);;SVG image (*.svg)"));
    if (path.isEmpty())
        return QString();
    path = withSuffix(path, QStringLiteral(".png"));
    return guarded([&] { saveChartImage(view, path); }) ? path : QString();
}

} // namespace zarn
