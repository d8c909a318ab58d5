// Files another program cuts short and writes again while ZARN reads them:
// the reading ends with the bytes it got or with a message, never by stopping
// the program (as a memory-mapped file cut short would).
#include "base/usererror.h"
#include "cropmodel/experiments.h"
#include "cropmodel/soils.h"
#include "cropmodel/weather.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace zarn;
using namespace zarn::cropmodel;

namespace {

// Cuts the file at `path` to nothing and writes `content` back, over and over,
// until it is destroyed.
class Rewriter {
public:
    Rewriter(const QString &path, QByteArray content)
        : m_path(QFile::encodeName(path)), m_content(std::move(content)),
          m_thread([this] { run(); }) {}
    ~Rewriter() {
        m_stop = true;
        m_thread.join();
    }
    int rounds() const { return m_rounds; }

private:
    void run() {
        while (!m_stop) {
            const int fd = ::open(m_path.constData(), O_WRONLY);
            if (fd < 0)
                return;
            if (::ftruncate(fd, 0) == 0)
                for (qsizetype at = 0; at < m_content.size() && !m_stop;) {
                    const ssize_t n = ::pwrite(
                        fd, m_content.constData() + at,
                        size_t(std::min<qsizetype>(m_content.size() - at, 1 << 16)), off_t(at));
                    if (n <= 0)
                        break;
                    at += n;
                }
            ::close(fd);
            ++m_rounds;
        }
    }
    QByteArray m_path;
    QByteArray m_content;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_rounds{0};
    std::thread m_thread;
};

QByteArray repeated(const QByteArray &lines, int times) {
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += lines;
    return out;
}

// Calls `read` for about a second while the file is rewritten; a UserError
// (the file as found is wrong) is a fine end, a stopped program is not.
template <typename Read>
void readWhileRewritten(const QString &path, const QByteArray &content, Read read) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(content), content.size());
    f.close();
    Rewriter rewriter(path, content);
    QElapsedTimer clock;
    clock.start();
    int reads = 0;
    while (clock.elapsed() < 1000 || rewriter.rounds() < 5) {
        try {
            read();
        } catch (const UserError &) {
        }
        ++reads;
    }
    EXPECT_GT(reads, 0);
}

TEST(RewrittenWhileRead, ExperimentDirectoryAndStationFileReadsEndCleanly) {
    QTemporaryDir dir;
    const QString ceresDir = dir.path() + "/";
    const QByteArray record =
        "dadn9601 Trial 01                                 DADN0306.W96 CROPMAN.SG8 \r\n"
        "sprofile.sg2 DADN9601.SG5 genetics.sg9 NITBAL.sg4   irrigate.sg6 fert.sg7    \r\n"
        "DVPTLEAF.SG              OUT1.SG      OUT2.SG      OUT3.SG      OUT4.SG      OUT5.SG\r\n";
    const QByteArray experiments = repeated(record, 40000); // about 10 MB
    readWhileRewritten(ceresDir + "SGEXP.DIR", experiments, [&] {
        const QStringList list = ReadExperimentList(ceresDir);
        EXPECT_LE(list.size(), 40000);
        ReadExperiment(ceresDir, "dadn9601");
        InitialConditionsFileName(ceresDir);
    });

    const QByteArray station = repeated("HCHF01 96   1 1  12.5  0.0  3.1\r\n", 200000);
    readWhileRewritten(dir.path() + "/HCHFWS96.W96", station,
                       [&] { PreviewStationFile(dir.path() + "/HCHFWS96.W96"); });
}

} // namespace
