// ZARN: starts the application on its main menu. The process works in its own
// program directory, so files opened by bare name land there.
#include "base/windows/messagebox.h"
#include "base/windows/windowregistry.h"
#include "shell/windows/program.h"

#include <QApplication>
#include <QDir>
#include <csignal>

int main(int argc, char **argv) {
    // A write beyond the file-size limit fails with its own error, which the
    // program reports and recovers from, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick (ZARN)"));
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    // Qt's last-window rule ends the program when its last window closes
    // (see shell/windows/program.h).
    QApplication::setQuitOnLastWindowClosed(true);
    zarn::installMessageBoxResponder();
    if (!zarn::WindowRegistry::show(QStringLiteral("ZARNMainMenu")))
        return 1;
    return app.exec();
}
