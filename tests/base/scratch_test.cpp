// Scratch folders: removed when done, and when their program was killed, at
// the next start; never while their program runs.
#include "base/scratch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace zarn;

namespace {

QStringList entries(const QString &dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

TEST(ScratchFolder, LeftoversOfEndedProgramsGoAndThoseOfRunningOnesStay) {
    QTemporaryDir parent, outside;
    // A program killed while its seasons ran (it never removed its folder).
    const pid_t child = fork();
    if (child == 0) {
        auto *left = new ScratchFolder(parent.path(), "seasons");
        QFile f(left->path() + "/season-1");
        f.open(QIODevice::WriteOnly);
        _exit(left->isValid() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(entries(parent.path()).size(), 1);
    const QString killed = parent.path() + "/" + entries(parent.path()).front();

    // Folders made before their lock: an old one is left over, a new one may
    // be being made right now.
    QDir().mkpath(parent.path() + "/zarn-seasons-oldone");
    const QByteArray old = QFile::encodeName(parent.path() + "/zarn-seasons-oldone");
    utimbuf times{time(nullptr) - 3600, time(nullptr) - 3600};
    ASSERT_EQ(utime(old.constData(), &times), 0);
    QDir().mkpath(parent.path() + "/zarn-seasons-newone");
    // A link under a scratch name leads elsewhere: not touched.
    QFile(outside.filePath("keep")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(outside.path(), parent.path() + "/zarn-seasons-link"));
    // Another kind of scratch folder is not this one's.
    QDir().mkpath(parent.path() + "/zarn-other-123456");

    {
        ScratchFolder running(parent.path(), "seasons");
        ASSERT_TRUE(running.isValid());
        EXPECT_EQ(RemoveScratchLeftovers(parent.path(), "seasons"), 2);
        EXPECT_FALSE(QFileInfo::exists(killed));
        EXPECT_TRUE(QFileInfo(running.path()).isDir()) << "a running program's folder";
        QStringList expected{"zarn-other-123456", "zarn-seasons-link", "zarn-seasons-newone",
                             QFileInfo(running.path()).fileName()};
        QStringList left = entries(parent.path());
        expected.sort();
        left.sort();
        EXPECT_EQ(left, expected);
    }
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("keep")));
    EXPECT_EQ(entries(parent.path()).size(), 3) << "removed when done";
}

} // namespace
