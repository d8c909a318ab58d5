// The stand-in model's two front ends give the same bytes: sorghum.exe in a
// directory and the library the analysis engine calls with its files in
// memory, for every bundled experiment, the reference situations and the
// ways a run fails. And the outputs' own formatting writes what printf
// writes.
#include "modeldir.h"

#include "sorghumsim/fixedformat.h"
#include "sorghumsim/simulation.h"

#include <cmath>
#include <cstdio>
#include <random>

using namespace sorghumsim_test;

namespace {

// The files of `dir` as the library takes them.
sorghumsim::MemorySource memoryOf(const ModelDir &dir) {
    sorghumsim::MemorySource source;
    for (const QFileInfo &fi : QDir(dir.path()).entryInfoList(QDir::Files)) {
        const QByteArray bytes = dir.bytes(fi.fileName());
        source.add(fi.fileName().toStdString(), bytes.toStdString());
    }
    return source;
}

// Runs both front ends on the files of `dir` and compares everything they give.
void expectSameRun(const ModelDir &dir, const std::string &what) {
    SCOPED_TRACE(what);
    const sorghumsim::SeasonRun inProcess = sorghumsim::runSeason(memoryOf(dir));
    const ModelRun process = dir.run();
    ASSERT_FALSE(process.crashed || process.timedOut);
    EXPECT_EQ(inProcess.status, process.exitCode);
    if (process.exitCode != 0) {
        EXPECT_EQ(QString::fromStdString(inProcess.message + "\n"), process.errors);
        EXPECT_TRUE(dir.hasNoOutputs());
        return;
    }
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("OUT%1.SG").arg(i + 1);
        const QByteArray written = dir.bytes(name);
        ASSERT_FALSE(written.isEmpty()) << name.toStdString();
        EXPECT_TRUE(written == QByteArray::fromStdString(inProcess.outputs[i]))
            << name.toStdString() << " differs";
    }
    // Asked for the stages and the summary only (the batch engine's way), the
    // library gives those two unchanged and leaves the daily files out.
    const sorghumsim::SeasonRun brief = sorghumsim::runSeason(memoryOf(dir), 0x11u);
    EXPECT_EQ(brief.status, inProcess.status);
    EXPECT_EQ(brief.message, inProcess.message);
    EXPECT_EQ(brief.outputs[0], inProcess.outputs[0]);
    EXPECT_EQ(brief.outputs[4], inProcess.outputs[4]);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(brief.outputs[static_cast<std::size_t>(i)].empty());
}

// The bundle's SGEXP.DIR with record `index` moved to the end.
void makeLast(const ModelDir &dir, int index) {
    QStringList lines = dir.lines("SGEXP.DIR");
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QStringList record = lines.mid(3 * index, 3);
    lines.remove(3 * index, 3);
    dir.write("SGEXP.DIR", lines + record);
}

} // namespace

TEST(SorghumSimInProcess, BothFrontEndsGiveTheSameBytesForEveryBundledExperiment) {
    const int records = static_cast<int>(ModelDir(kBundleInputs).lines("SGEXP.DIR").size()) / 3;
    ASSERT_GE(records, 4);
    for (int r = 0; r < records; ++r) {
        ModelDir dir(kBundleInputs);
        makeLast(dir, r);
        expectSameRun(dir, "experiment " + std::to_string(r));
    }
    // The reference situations: the Delta North experiment sown early and
    // late, with and without water; the Frau season of the tests.
    for (int day : {75, 120})
        for (int irrigation : {1, 3}) {
            ModelDir dir(QStringLiteral(ZARN_TEST_DATA_DIR "/sorghumsim/dadn9601/"));
            dir.setManagement(cropfiles::cropman::PlantingDay, QString::number(day));
            dir.setIrrigation(irrigation);
            expectSameRun(dir, "reference, day " + std::to_string(day) + ", irrigation " +
                                   std::to_string(irrigation));
        }
    expectSameRun(ModelDir(kSeason), "season");
}

// A run that fails fails alike: the same status and the same words.
TEST(SorghumSimInProcess, BothFrontEndsFailAlike) {
    const struct {
        const char *what;
        std::function<void(const ModelDir &)> spoil;
    } cases[] = {
        {"no weather file", [](const ModelDir &d) { QFile::remove(d.path() + kSeasonWeather); }},
        {"a malformed management line",
         [](const ModelDir &d) { d.edit("CROPMAN.sg8", 2, [](QString &l) { l[6] = 'x'; }); }},
        {"sown too late for the weather",
         [](const ModelDir &d) {
             d.setManagement(cropfiles::cropman::StartDay, "330");
             d.setManagement(cropfiles::cropman::PlantingDay, "340");
         }},
    };
    for (const auto &c : cases) {
        ModelDir dir(kSeason);
        c.spoil(dir);
        expectSameRun(dir, c.what);
    }
}

// The outputs' formatting against printf: every conversion the outputs use,
// over values that round both ways, ties, negative zero and large numbers.
TEST(SorghumSimInProcess, FixedFormatWritesWhatPrintfWrites) {
    std::mt19937_64 random(7);
    std::vector<double> values = {0.0,   -0.0,          0.5,    1.5,   2.5,    0.125, 0.375,
                                  1.005, 2.675,         -0.004, -0.05, 99.995, 1e15,  -1e15,
                                  1e-9,  123456789.125, 0.045,  1e22,  5e-324, 4.35};
    std::uniform_real_distribution<double> wide(-5000, 5000);
    for (int i = 0; i < 2000; ++i) {
        values.push_back(wide(random));
        values.push_back(std::round(wide(random) * 1000) / 1000); // near ties of 2 decimals
    }
    const char *formats[] = {"%.0f",  "%.1f",   "%.2f",    "%6.1f", "%7.2f",
                             "%8.1f", "%-9.2f", "%010.3f", "%f",    "%12.6f"};
    char expected[512];
    for (const char *format : formats)
        for (double v : values) {
            std::snprintf(expected, sizeof expected, format, v);
            ASSERT_EQ(sorghumsim::formatted(format, v), expected) << format << " of " << v;
        }
    for (int w : {0, 3, 8})
        for (double v : {3.14159, -2.5, 1234.5}) {
            std::snprintf(expected, sizeof expected, "%*.2f|%*.0f", w, v, w, v);
            EXPECT_EQ(sorghumsim::formatted("%*.2f|%*.0f", w, v, w, v), expected);
        }
    for (long long n : {0LL, -1LL, 7LL, 366LL, -2147483648LL, 9223372036854775807LL}) {
        std::snprintf(expected, sizeof expected, "%d|%4d|%-5d|%03d", static_cast<int>(n),
                      static_cast<int>(n), static_cast<int>(n), static_cast<int>(n));
        const int i = static_cast<int>(n);
        EXPECT_EQ(sorghumsim::formatted("%d|%4d|%-5d|%03d", i, i, i, i), expected);
    }
    std::snprintf(expected, sizeof expected, " %-24s  %s  %5d%% %s", "Flowering", "1996-07-01", 42,
                  "");
    EXPECT_EQ(sorghumsim::formatted(" %-24s  %s  %5d%% %s", "Flowering", "1996-07-01", 42, ""),
              expected);
    // What is left to printf (not finite) still reads as printf writes it.
    for (double v : {INFINITY, -INFINITY, NAN}) {
        std::snprintf(expected, sizeof expected, "%6.1f", v);
        EXPECT_EQ(sorghumsim::formatted("%6.1f", v), expected);
    }
}
