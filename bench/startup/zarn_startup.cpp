// ZARN's real startup (main menu load: defaults from Sorghum.mdb, wizard flag,
// variety lookup, the initial-conditions file rewritten, window creation) on a
// copy of the program directory, ending at the first paint of ZARNMainMenu.
//
//   bench_zarn_startup <program directory>
//
// The start-up rewrites a file of the program directory, so run it on a copy
// (run.sh makes them), never on the built one.
#include "base/windows/windowregistry.h"
#include "paint_quit.h"
#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_zarn_startup <copy of the program directory>\n");
        return 2;
    }
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + "/";
    zarn::setProgramDirectory(dir);
    QDir::setCurrent(dir);
    QWidget *menu = zarn::WindowRegistry::show(QStringLiteral("ZARNMainMenu"));
    if (!menu)
        return 1;
    QuitOnFirstPaint quit;
    menu->installEventFilter(&quit);
    return app.exec();
}
