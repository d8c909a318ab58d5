#include "base/windows/savefile.h"

#include <QFileDialog>

namespace zarn {

QString withSuffix(const QString &path, const QString &suffix) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (path.indexOf(QLatin1Char('.'), slash + 1) >= 0)
        return path;
    return path + suffix;
}

namespace {
SaveFileChooser g_chooser;
OpenFileChooser g_openChooser;
} // namespace

SaveFileChooser setSaveFileChooser(SaveFileChooser chooser) {
    SaveFileChooser previous = std::move(g_chooser);
    g_chooser = std::move(chooser);
    return previous;
}

QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &suggestedPath,
                       const QString &filter) {
    if (g_chooser)
        return g_chooser(parent, caption, suggestedPath, filter);
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &suggestedPath,
                       const QString &filter, QString *selectedFilter) {
    if (g_chooser)
        return g_chooser(parent, caption, suggestedPath, filter);
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter, selectedFilter);
}

OpenFileChooser setOpenFileChooser(OpenFileChooser chooser) {
    OpenFileChooser previous = std::move(g_openChooser);
    g_openChooser = std::move(chooser);
    return previous;
}

QString chooseOpenFile(QWidget *parent, const QString &caption, const QString &filter) {
    if (g_openChooser)
        return g_openChooser(parent, caption, filter);
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

} // namespace zarn
