#include "base/windows/savefile.h"

#include "base/settings.h"

#include <QFileDialog>
#include <QFileInfo>

namespace zarn {

namespace {
const QString kExportFolder = QStringLiteral("export/folder");
} // namespace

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
    return chooseSaveFile(parent, caption, suggestedPath, filter, nullptr);
}

QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &suggestedPath,
                       const QString &filter, QString *selectedFilter) {
    // The dialog opens in the folder of the last file saved, if it still
    // exists; scripted choosers get the window's own suggestion.
    const QString chosen =
        g_chooser
            ? g_chooser(parent, caption, suggestedPath, filter)
            : QFileDialog::getSaveFileName(
                  parent, caption, InFolder(suggestedPath, remembered(kExportFolder).toString()),
                  filter, selectedFilter);
    if (!chosen.isEmpty())
        remember(kExportFolder, QFileInfo(chosen).absolutePath());
    return chosen;
}

OpenFileChooser setOpenFileChooser(OpenFileChooser chooser) {
    OpenFileChooser previous = std::move(g_openChooser);
    g_openChooser = std::move(chooser);
    return previous;
}

QString chooseOpenFile(QWidget *parent, const QString &caption, const QString &filter) {
    // The dialog starts at the file last opened through it (the last
    // observed-data file, say).
    const QString key = QStringLiteral("open/") + caption;
    const QString chosen =
        g_openChooser
            ? g_openChooser(parent, caption, filter)
            : QFileDialog::getOpenFileName(parent, caption, remembered(key).toString(), filter);
    if (!chosen.isEmpty())
        remember(key, chosen);
    return chosen;
}

} // namespace zarn
