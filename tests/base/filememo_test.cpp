// Results remembered for a file between runs: given back only while the file
// is the one they were worked out from.
#include "base/filememo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zarn;

namespace {

void put(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file is remembered only once it has stood unchanged for the clock tick
// of any file system; this waits that long.
void letSettle() {
    QThread::msleep(2100);
}

TEST(FileMemo, GivenBackOnlyWhileTheFileIsUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SGEXP.DIR");
    put(path, "first content\n");

    // Just written: a second write within the same clock tick could keep the
    // stamp, so nothing is remembered yet.
    rememberFileMemo(path, "count", stampOf(path), "1");
    EXPECT_FALSE(recallFileMemo(path, "count"));

    letSettle();
    // A stamp taken before the file changed is not remembered either.
    FileStamp stale = stampOf(path);
    stale.size += 1;
    rememberFileMemo(path, "count", stale, "stale");
    EXPECT_FALSE(recallFileMemo(path, "count"));

    rememberFileMemo(path, "count", stampOf(path), "1");
    EXPECT_EQ(recallFileMemo(path, "count"), QByteArray("1"));
    EXPECT_FALSE(recallFileMemo(path, "other result")) << "each result has its own name";
    const QString sameName = dir.filePath("copy");
    ASSERT_TRUE(QDir().mkpath(sameName));
    put(sameName + "/SGEXP.DIR", "first content\n");
    EXPECT_FALSE(recallFileMemo(sameName + "/SGEXP.DIR", "count")) << "each file has its own";

    // Changed in place to content of the same size, or replaced by another
    // file: the memo no longer answers.
    put(path, "other content\n");
    EXPECT_FALSE(recallFileMemo(path, "count"));
    letSettle();
    rememberFileMemo(path, "count", stampOf(path), "2");
    EXPECT_EQ(recallFileMemo(path, "count"), QByteArray("2"));
    put(dir.filePath("new"), "other content\n");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(dir.filePath("new"), path));
    EXPECT_FALSE(recallFileMemo(path, "count"));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(recallFileMemo(path, "count")) << "a missing file has no memo";
}

TEST(FileMemo, DamagedOrForeignMemoFilesAreNotBelieved) {
    QTemporaryDir dir;
    const QString path = dir.filePath("data");
    put(path, "content\n");
    letSettle();
    rememberFileMemo(path, "count", stampOf(path), "42");
    const QStringList memos = QDir(memoDirectory()).entryList({"*.memo"}, QDir::Files);
    ASSERT_FALSE(memos.isEmpty());
    // Every memo of this run's directory is cut short, extended or replaced
    // by junk: none of them may answer, and none may crash the reader.
    for (const QByteArray &damage :
         {QByteArray("cut"), QByteArray("extended"), QByteArray("junk"), QByteArray()}) {
        SCOPED_TRACE(damage.toStdString());
        rememberFileMemo(path, "count", stampOf(path), "42");
        ASSERT_EQ(recallFileMemo(path, "count"), QByteArray("42"));
        for (const QString &name : QDir(memoDirectory()).entryList({"*.memo"}, QDir::Files)) {
            QFile f(memoDirectory() + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            if (damage == "cut")
                bytes.chop(3);
            else if (damage == "extended")
                bytes += "x";
            else
                bytes = damage == "junk" ? QByteArray(64, '\xff') : QByteArray();
            f.resize(0);
            f.seek(0);
            f.write(bytes);
        }
        EXPECT_FALSE(recallFileMemo(path, "count"));
    }
}

// A memo is a cache in a folder others may reach: a link in a memo's place
// is replaced, never written through, and a FIFO there is never waited on.
TEST(FileMemo, ALinkOrFifoInAMemosPlaceIsNeitherFollowedNorWaitedOn) {
    QTemporaryDir dir, outside;
    const QString path = dir.filePath("data");
    put(path, "content\n");
    letSettle();
    rememberFileMemo(path, "links", stampOf(path), "42");
    ASSERT_EQ(recallFileMemo(path, "links"), QByteArray("42"));
    // This memo: the one whose removal makes the memo go.
    QString memo;
    for (const QString &name : QDir(memoDirectory()).entryList({"*.memo"}, QDir::Files)) {
        const QString file = memoDirectory() + "/" + name;
        QFile::rename(file, file + ".aside");
        const bool gone = !recallFileMemo(path, "links");
        QFile::rename(file + ".aside", file);
        if (gone)
            memo = file;
    }
    ASSERT_FALSE(memo.isEmpty());

    const QString target = outside.filePath("victim");
    put(target, "not a memo");
    ASSERT_TRUE(QFile::remove(memo));
    ASSERT_TRUE(QFile::link(target, memo));
    EXPECT_FALSE(recallFileMemo(path, "links")) << "read through a link";
    rememberFileMemo(path, "links", stampOf(path), "43");
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "not a memo");
    EXPECT_FALSE(QFileInfo(memo).isSymLink());
    EXPECT_EQ(recallFileMemo(path, "links"), QByteArray("43"));

    ASSERT_TRUE(QFile::remove(memo));
    ASSERT_EQ(mkfifo(QFile::encodeName(memo).constData(), 0600), 0);
    EXPECT_FALSE(recallFileMemo(path, "links")); // returns at once
    QFile::remove(memo);
}

} // namespace
