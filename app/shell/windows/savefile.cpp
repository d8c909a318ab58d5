#include "shell/windows/savefile.h"

#include <QFileDialog>

namespace zarn {

namespace {
SaveFileChooser g_chooser;
}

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

} // namespace zarn
