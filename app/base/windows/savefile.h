#pragma once
// The one way a window asks where to save a file, or which file to read. The
// program asks through the file dialogs; tests install choosers that answer
// by script, so no test waits on a dialog.

#include <QString>
#include <QWidget>
#include <functional>

namespace zarn {

// The file name with `suffix` (".png") added when it has no suffix of its own.
QString withSuffix(const QString &path, const QString &suffix);

// Returns the chosen path, or an empty text when the user cancelled.
using SaveFileChooser = std::function<QString(QWidget *parent, const QString &caption,
                                              const QString &suggestedPath, const QString &filter)>;

// Replaces the chooser; returns the previous one. An empty function restores
// the file dialog.
SaveFileChooser setSaveFileChooser(SaveFileChooser chooser);

// Asks for a file to save to; "" when cancelled.
QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &suggestedPath,
                       const QString &filter);
// The same, with the filter the dialog starts on in `selectedFilter` and the
// one the user chose written back (a scripted chooser leaves it as it was).
QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &suggestedPath,
                       const QString &filter, QString *selectedFilter);

// The same for an existing file to read ("Observed data..."): the program
// asks through the open-file dialog, tests through their own chooser.
using OpenFileChooser =
    std::function<QString(QWidget *parent, const QString &caption, const QString &filter)>;
OpenFileChooser setOpenFileChooser(OpenFileChooser chooser);
QString chooseOpenFile(QWidget *parent, const QString &caption, const QString &filter);

} // namespace zarn
