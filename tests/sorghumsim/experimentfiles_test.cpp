// Which files the stand-in crop model reads and writes: the files the last
// experiment of SGEXP.DIR names, only inside the crop-model directory, names
// that print, and outputs that never go through a link planted in its way.
#include "modeldir.h"

#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

using namespace sorghumsim_test;

namespace {

// Puts `value` (blank-padded to `width`) into columns start.. of line `lineNo`
// of SGEXP.DIR (of its last, only record).
void setExperimentField(const ModelDir &dir, int lineNo, int start, int width,
                        const QString &value) {
    dir.edit("SGEXP.DIR", lineNo, [&](QString &l) {
        l = l.leftJustified(start - 1 + width, ' ');
        l.replace(start - 1, width, value.leftJustified(width, ' '));
    });
}

// The bundle's SGEXP.DIR with record `index` moved to the end, as the
// experiment window leaves it when that experiment is created last.
void makeLast(const ModelDir &dir, int index) {
    QStringList lines = dir.lines("SGEXP.DIR");
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QStringList record = lines.mid(3 * index, 3);
    lines.remove(3 * index, 3);
    dir.write("SGEXP.DIR", lines + record);
}

bool isLink(const QString &path) {
    return QFileInfo(path).isSymLink();
}

} // namespace

// Management, soil and variety are read from the files the experiment names
// (File 2, File 4, File 6), not from the usual names: files under the usual
// names with other values change nothing.
TEST(SorghumSimFiles, ReadsTheFilesTheLastExperimentNames) {
    ModelDir reference(kSeason);
    const double expected = runYield(reference);

    ModelDir dir(kSeason);
    for (const auto &[usual, own] :
         {std::pair{"CROPMAN.sg8", "FRAU9601.SG8"}, std::pair{"sprofile.sg2", "FRAU9601.SG2"},
          std::pair{"genetics.sg9", "KELLER.SG9"}})
        ASSERT_TRUE(QFile::rename(dir.path() + usual, dir.path() + own));
    setExperimentField(dir, 1, 64, 12, "FRAU9601.SG8");
    setExperimentField(dir, 2, 1, 12, "FRAU9601.SG2");
    setExperimentField(dir, 2, 27, 12, "KELLER.SG9");
    // decoys under the usual names
    dir.write("CROPMAN.sg8", {"decoy", " 100 110 003.00 00.750 05.00 04 00 100.00 30.00 0050.0"});
    dir.write("genetics.sg9", {"  1 Decoy100.010.00 000.00 200.00 00.0 0.00"});
    dir.write("sprofile.sg2", {" 1 DECOY", " 00.13 06.00 000.40 075.00",
                               " 0020. 00.300 00.310 00.400 00.300 01.000 01.35", " -001."});
    EXPECT_DOUBLE_EQ(runYield(dir), expected);
}

// A file the experiment's options need and that is missing is refused with
// its name; one they do not need may be absent.
TEST(SorghumSimFiles, AMissingNamedFileIsRefusedOnlyWhenTheOptionsNeedIt) {
    struct Case {
        const char *what;
        std::function<void(const ModelDir &)> change;
        QString refused; // empty: the run succeeds
    };
    const Case cases[] = {
        {"File 2 names a missing management file",
         [](const ModelDir &d) { setExperimentField(d, 1, 64, 12, "NOSUCH.SG8"); }, "NOSUCH.SG8"},
        {"File 4 names a missing soil profile",
         [](const ModelDir &d) { setExperimentField(d, 2, 1, 12, "NOSUCH.SG2"); }, "NOSUCH.SG2"},
        {"File 6 names a missing variety",
         [](const ModelDir &d) { setExperimentField(d, 2, 27, 12, "NOSUCH.SG9"); }, "NOSUCH.SG9"},
        {"File 8 missing with scheduled irrigation",
         [](const ModelDir &d) {
             setExperimentField(d, 2, 53, 12, "FRAU.SG6");
             d.setIrrigation(2);
         },
         "FRAU.SG6"},
        {"File 8 missing with automatic irrigation",
         [](const ModelDir &d) {
             setExperimentField(d, 2, 53, 12, "FRAU.SG6");
             d.setIrrigation(3);
         },
         ""},
        {"File 7 and File 9 missing with nitrogen off",
         [](const ModelDir &d) {
             setExperimentField(d, 2, 40, 12, "NITBAL.sg4");
             setExperimentField(d, 2, 66, 12, "fert.sg7");
         },
         ""},
        {"File 7 missing with nitrogen on",
         [](const ModelDir &d) {
             setExperimentField(d, 2, 40, 12, "NITBAL.sg4");
             d.setManagement(cropfiles::cropman::NitrogenOption, "1");
         },
         "NITBAL.sg4"},
        {"File 8 named and present with scheduled irrigation",
         [](const ModelDir &d) {
             setExperimentField(d, 2, 53, 12, "FRAU.SG6");
             d.write("FRAU.SG6", {" 1 frau9601", " 170  40.0", "  -1   -1"});
             d.setIrrigation(2);
         },
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ModelDir dir(kSeason);
        c.change(dir);
        const ModelRun r = dir.run();
        if (c.refused.isEmpty()) {
            EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
            continue;
        }
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.errors.startsWith("sorghum.exe: " + c.refused)) << r.errors.toStdString();
        EXPECT_TRUE(dir.hasNoOutputs());
    }
}

// Each experiment of the bundle, made the last one, runs as shipped with a
// biomass plausible for its site and season.
TEST(SorghumSimFiles, EveryBundledExperimentRunsAsShipped) {
    struct Case {
        const char *code;
        double lowest, highest; // t/ha
    };
    const Case cases[] = {
        {"sbrb9601", 8, 35},  // Riverbend, subtropical summer, rainfed
        {"prps9601", 6, 30},  // Plateau, rainy season, rainfed
        {"dadn9601", 12, 35}, // Delta North, automatic irrigation
        {"hchf9601", 8, 40},  // Highfield, long temperate season, automatic irrigation
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].code);
        ModelDir dir(kBundleInputs);
        makeLast(dir, i);
        ASSERT_TRUE(dir.lines("SGEXP.DIR").at(9).startsWith(cases[i].code));
        const double yield = runYield(dir);
        EXPECT_GE(yield, cases[i].lowest);
        EXPECT_LE(yield, cases[i].highest);
    }
}

// Outputs go to temporary files created new under unpredictable names and
// renamed into place: links planted at the temporary names of earlier
// versions or at the output names lead nowhere, and the files they point to
// stay as they were. Temporary outputs a killed run left are removed.
TEST(SorghumSimFiles, OutputsNeverGoThroughPlantedLinksAndLeftoversAreRemoved) {
    QTemporaryDir outside;
    ModelDir dir(kSeason);
    QStringList targets;
    for (const char *name : {".OUT1.SG.part", ".OUT5.SG.part", "OUT2.SG"}) {
        const QString target = outside.path() + "/precious-" + QString(name);
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        ASSERT_TRUE(QFile::link(target, dir.path() + name));
        targets << target;
    }
    // what a run killed while writing leaves
    dir.writeBytes(".OUT3.SG.k2Jx9Q", "half a file");
    dir.writeBytes(".out4.sg.part", "half a file");

    const ModelRun r = dir.run();
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    for (const QString &target : targets) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "keep me") << target.toStdString();
    }
    for (int i = 1; i <= 5; ++i) {
        const QString out = dir.path() + QString("OUT%1.SG").arg(i);
        EXPECT_TRUE(QFileInfo(out).isFile() && !isLink(out)) << out.toStdString();
    }
    const QStringList left =
        QDir(dir.path()).entryList({".out?.sg*"}, QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

// Inputs are read only inside the crop-model directory: a file name that is a
// link leading out of it is refused with its name; a link to a file of the
// directory itself is read.
TEST(SorghumSimFiles, InputsAreReadOnlyInsideTheDirectory) {
    QTemporaryDir outside;
    struct Case {
        const char *what;
        QString name;       // the input replaced by a link
        bool outsideTarget; // the link leads out of the directory
    };
    const Case cases[] = {
        {"initial conditions outside", "frau9601.sg3", true},
        {"weather outside", kSeasonWeather, true},
        {"experiment directory outside", "SGEXP.DIR", true},
        {"initial conditions inside", "frau9601.sg3", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ModelDir dir(kSeason);
        const QString target =
            c.outsideTarget ? outside.path() + "/" + c.name : dir.path() + "copy-of-" + c.name;
        QFile::remove(target);
        ASSERT_TRUE(QFile::rename(dir.path() + c.name, target));
        ASSERT_TRUE(QFile::link(target, dir.path() + c.name));
        const ModelRun r = dir.run();
        if (!c.outsideTarget) {
            EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
            continue;
        }
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.errors.startsWith("sorghum.exe: " + c.name + ": is a link to a file outside"))
            << r.errors.toStdString();
        EXPECT_TRUE(dir.hasNoOutputs());
    }
}

// A file name in SGEXP.DIR holding a byte that does not print (a NUL, an
// escape) is refused, and the message shows the whole name with the byte
// escaped, as the application shows it, instead of being cut at the NUL.
TEST(SorghumSimFiles, AFileNameThatDoesNotPrintIsRefusedAndShownEscaped) {
    struct Case {
        QByteArray name;
        QString shown;
    };
    const Case cases[] = {
        {QByteArray("frau\0"
                    "407.W96",
                    12),
         "frau\\x00407.W96"},
        {QByteArray("frau\x1b[2J.W9"), "frau\\x1b[2J.W9"},
        {QByteArray("fr\x7f"
                    "u0407.W96"),
         "fr\\x7fu0407.W96"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        ModelDir dir(kSeason);
        QByteArray bytes = dir.bytes("SGEXP.DIR");
        bytes.replace(50, 12, c.name.leftJustified(12, ' '));
        dir.writeBytes("SGEXP.DIR", bytes);
        const ModelRun r = dir.run();
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.errors.startsWith("sorghum.exe: SGEXP.DIR, line 1: the weather file \"" +
                                        c.shown + "\""))
            << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains("does not print")) << r.errors.toStdString();
        EXPECT_TRUE(dir.hasNoOutputs());
    }
}

// Outputs that cannot be written in full (a file-size limit cuts them, as a
// full disk would) end the run with status 3 and a message that says why,
// and leave no output and no temporary file behind.
TEST(SorghumSimFiles, OutputsCutByASizeLimitAreRefusedWithTheReason) {
    ModelDir dir(kSeason);
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.setChildProcessModifier([] {
        const rlimit limit{4096, 4096}; // OUT1.SG fits, the daily files do not
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
    });
    p.start(kProgram, {});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 3) << errors.toStdString();
    EXPECT_TRUE(errors.contains(": cannot be written: the file would exceed the largest size "
                                "allowed"))
        << errors.toStdString();
    EXPECT_TRUE(dir.hasNoOutputs());
}
