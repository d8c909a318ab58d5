// SGEXP.DIR: record layout, fitting of the window's fields, append, replace
// and delete through sgexp.dat.
#include "base/filememo.h"
#include "base/textfiles.h"
#include "base/usererror.h"
#include "cropmodel/experiments.h"
#include "cropmodel/soils.h"
#include "support/fixtures.h"

#include "support/printing.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::cropmodel;
using zarn::test::bytesOf;
using zarn::test::putBytes;

namespace {

ExperimentFields sampleFields(const QString &number = "01") {
    ExperimentFields f;
    f.year = "96";
    f.number = number;
    f.title = "Trial " + number;
    f.file1 = "DADN0306.W96";
    f.file2 = "CROPMAN.SG8";
    f.files = {"sprofile.sg2", "DADN9601.SG5", "genetics.sg9",
               "NITBAL.sg4",   "irrigate.sg6", "fert.sg7"};
    f.fileA = "DVPTLEAF.SG";
    f.outs = {"OUT1.SG", "OUT2.SG", "OUT3.SG", "OUT4.SG", "OUT5.SG", ""};
    return f;
}

ExperimentRecord record(const QString &number) {
    return FitExperimentFieldsWithCodes(sampleFields(number), "da", "dn").record;
}

struct CeresDir {
    QTemporaryDir tmp;
    QString path() const { return tmp.path() + "/"; }
    QString file() const { return path() + "SGEXP.DIR"; }
    void fill(const QStringList &numbers) const {
        for (const QString &n : numbers)
            AppendExperiment(path(), record(n));
    }
    QStringList codes() const {
        QStringList out;
        for (const QString &l : ReadExperimentList(path()))
            out << l.left(8);
        return out;
    }
};

} // namespace

TEST(ExperimentLayout, LinesHaveTheirColumns) {
    const ExperimentFit fit = FitExperimentFieldsWithCodes(sampleFields(), "da", "dn");
    EXPECT_FALSE(fit.error);
    const ExperimentRecord &r = fit.record;
    EXPECT_EQ(r.line1,
              "dadn9601 " + QString("Trial 01").leftJustified(40) + " DADN0306.W96 CROPMAN.SG8 ");
    EXPECT_EQ(r.line2,
              "sprofile.sg2 DADN9601.SG5 genetics.sg9 NITBAL.sg4   irrigate.sg6 fert.sg7    ");
    EXPECT_EQ(r.line3, "DVPTLEAF.SG               OUT1.SG OUT2.SG OUT3.SG OUT4.SG OUT5.SG        ");
    EXPECT_EQ(r.line1.size(), 75);
    EXPECT_EQ(r.line2.size(), 77);
    EXPECT_EQ(r.line3.size(), 73);
    EXPECT_EQ(r.code(), "dadn9601");
    EXPECT_EQ(r.file1(), "DADN0306.W96");
    EXPECT_EQ(r.file(5), "DADN9601.SG5");
    EXPECT_EQ(r.out(5), "OUT5.SG");
    EXPECT_EQ(ExperimentListLine(r.line1), "dadn9601 " + QString("Trial 01").leftJustified(40));
}

TEST(ExperimentLayout, FieldsArePaddedOrCutAndFlagged) {
    using F = ExperimentField;
    const QString forty(40, 'T');
    const struct {
        F field;
        QString text;
        bool flagged;
        QString expectLine1Start; // empty: not checked
    } cases[] = {
        {F::Title, forty, false, "dadn9601 " + forty + " "},
        {F::Title, forty + "X", true, "dadn9601 " + forty + " "},
        {F::Year, "", false, "dadn0001 "},
        {F::Year, "7", false, "dadn0701 "},
        {F::Year, "123", true, "dadn1201 "},
        {F::Number, "", false, "dadn9600 "},
        {F::Number, "3", false, "dadn9603 "},
        {F::File1, "ABCDEFGHIJKLM", true, ""},
        {F::File5, "ABCDEFGHIJKL", false, ""},
        {F::Out6, "OUT6.SGX", true, ""},
    };
    for (const auto &c : cases) {
        ExperimentFields f = sampleFields();
        switch (c.field) {
        case F::Title:
            f.title = c.text;
            break;
        case F::Year:
            f.year = c.text;
            break;
        case F::Number:
            f.number = c.text;
            break;
        case F::File1:
            f.file1 = c.text;
            break;
        case F::File5:
            f.files[1] = c.text;
            break;
        case F::Out6:
            f.outs[5] = c.text;
            break;
        default:
            break;
        }
        const ExperimentFit fit = FitExperimentFieldsWithCodes(f, "da", "dn");
        EXPECT_EQ(fit.error, c.flagged) << c.text.toStdString();
        EXPECT_EQ(fit.isTooLong(c.field), c.flagged) << c.text.toStdString();
        int flags = 0;
        for (bool b : fit.tooLong)
            flags += b;
        EXPECT_EQ(flags, c.flagged ? 1 : 0);
        if (!c.expectLine1Start.isEmpty()) {
            EXPECT_TRUE(fit.record.line1.startsWith(c.expectLine1Start))
                << fit.record.line1.toStdString();
        }
        EXPECT_EQ(fit.record.line1.size(), 75);
        EXPECT_EQ(fit.record.line2.size(), 77);
        EXPECT_EQ(fit.record.line3.size(), 73);
    }
}

TEST(ExperimentLayout, CodesComeFromTheDatabase) {
    test::TempBundle bundle;
    ExperimentFields f = sampleFields();
    f.institute = "Highfield Crop Research Institute";
    f.site = "Highfield Experimental Farm";
    ExperimentFit fit = FitExperimentFields(bundle.path(), f);
    EXPECT_EQ(fit.record.code(), "hchf9601");
    f.institute = "Unknown Place";
    f.site = "xY somewhere";
    fit = FitExperimentFields(bundle.path(), f);
    EXPECT_EQ(fit.record.code(), "UnxY9601");
}

TEST(ExperimentDirectory, AppendCreatesAndReadsBack) {
    CeresDir d;
    EXPECT_TRUE(ReadExperimentList(d.path()).isEmpty());
    EXPECT_FALSE(ReadExperiment(d.path(), "dadn9601").found);
    d.fill({"01", "02", "03"});
    EXPECT_EQ(d.codes(), (QStringList{"dadn9601", "dadn9602", "dadn9603"}));
    const FoundExperiment e = ReadExperiment(d.path(), "dadn9602");
    ASSERT_TRUE(e.found);
    EXPECT_EQ(e.record.line1, record("02").line1);
    EXPECT_EQ(e.record.line3, record("02").line3);
    EXPECT_TRUE(bytesOf(d.file()).endsWith(record("03").line3.toLatin1() + "\r\n"));
    EXPECT_THROW(ReadExperimentList(d.path() + "nowhere/"), UserError);
}

TEST(ExperimentDirectory, ReadTakesTheLastOfSeveralMatches) {
    CeresDir d;
    d.fill({"01"});
    ExperimentRecord second = record("01");
    second.line2 = "second";
    AppendExperiment(d.path(), second);
    EXPECT_EQ(ReadExperiment(d.path(), "dadn9601").record.line2, "second");
}

TEST(ExperimentDirectory, ReplaceAndDeleteFirstMiddleLast) {
    const struct {
        const char *code;
        QStringList afterDelete;
    } cases[] = {
        {"dadn9601", {"dadn9602", "dadn9603"}},
        {"dadn9602", {"dadn9601", "dadn9603"}},
        {"dadn9603", {"dadn9601", "dadn9602"}},
    };
    for (const auto &c : cases) {
        CeresDir d;
        d.fill({"01", "02", "03"});
        ExperimentRecord changed = record(QString(c.code).right(2));
        changed.line1 =
            changed.line1.left(9) + QString("Changed").leftJustified(40) + changed.line1.mid(49);
        changed.line2 = "changed line 2";
        ReplaceExperiment(d.path(), changed);
        EXPECT_EQ(d.codes(), (QStringList{"dadn9601", "dadn9602", "dadn9603"}));
        const FoundExperiment e = ReadExperiment(d.path(), c.code);
        EXPECT_EQ(e.record.title().trimmed(), "Changed");
        EXPECT_EQ(e.record.line2, "changed line 2");
        EXPECT_EQ(readLinesAt(d.path() + "sgexp.dat"), readLinesAt(d.file()));

        DeleteExperiment(d.path(), c.code);
        EXPECT_EQ(d.codes(), c.afterDelete) << c.code;
        EXPECT_EQ(readLinesAt(d.path() + "sgexp.dat"), readLinesAt(d.file()));
    }
    CeresDir one;
    one.fill({"01"});
    DeleteExperiment(one.path(), "dadn9601");
    EXPECT_EQ(bytesOf(one.file()), QByteArray());
}

TEST(ExperimentDirectory, ACodeNotPresentGivesAnUnchangedCopy) {
    CeresDir d;
    d.fill({"01", "02"});
    const QByteArray before = bytesOf(d.file());
    ExperimentRecord other = record("07");
    ReplaceExperiment(d.path(), other);
    EXPECT_EQ(bytesOf(d.file()), before);
    DeleteExperiment(d.path(), "zzzz0000");
    DeleteExperiment(d.path(), "");
    EXPECT_EQ(bytesOf(d.file()), before);
    EXPECT_EQ(bytesOf(d.path() + "sgexp.dat"), before);
}

TEST(ExperimentDirectory, AFailedRewriteKeepsTheOldFile) {
    CeresDir d;
    d.fill({"01", "02"});
    const QByteArray before = bytesOf(d.file());
    // sgexp.dat cannot be deleted nor written: it is a directory.
    ASSERT_TRUE(QDir(d.path()).mkdir("sgexp.dat"));
    EXPECT_THROW(DeleteExperiment(d.path(), "dadn9601"), UserError);
    EXPECT_THROW(ReplaceExperiment(d.path(), record("01")), UserError);
    EXPECT_EQ(bytesOf(d.file()), before);
    // No SGEXP.DIR at all: reported, nothing created.
    CeresDir empty;
    EXPECT_THROW(DeleteExperiment(empty.path(), "dadn9601"), UserError);
    EXPECT_FALSE(QFile::exists(empty.file()));
}

// On a full disk the save fails while writing the working copy; the message
// names SGEXP.DIR, the file the user saved, and the real cause.
TEST(ExperimentDirectory, ASaveOnAFullDiskNamesTheExperimentDirectory) {
    CeresDir d;
    d.fill({"01", "02"});
    const QByteArray before = bytesOf(d.file());
    const int status = test::inChild(
        [&] {
            try {
                ReplaceExperiment(d.path(), record("01"));
            } catch (const UserError &e) {
                const bool named = e.text().startsWith("The experiment directory " + d.file());
                const bool cause = e.text().contains("the disk is full");
                return named && cause ? 0 : 4;
            }
            return 3;
        },
        100);
    EXPECT_EQ(status, 0) << "3: reported as success; 4: the message names the wrong file";
    EXPECT_EQ(bytesOf(d.file()), before);
}

TEST(ExperimentDirectory, EveryLineIsComparedWhileSearching) {
    // A line 2 that starts with the code matches as well: the record's rule.
    CeresDir d;
    ExperimentRecord odd = record("01");
    odd.line2 = "dadn9609 looks like a code";
    AppendExperiment(d.path(), odd);
    d.fill({"09"});
    DeleteExperiment(d.path(), "dadn9609");
    EXPECT_EQ(readLinesAt(d.file()),
              (QStringList{odd.line1, record("09").line2, record("09").line3}));
}

TEST(ExperimentDirectory, WeatherFileOfTheLastExperiment) {
    CeresDir d;
    EXPECT_THROW(WeatherFileName(d.path()), UserError);
    d.fill({"01"});
    ExperimentRecord last = record("02");
    last.line1 =
        last.line1.left(50) + QString("SITE0306.W96").leftJustified(12) + last.line1.mid(62);
    AppendExperiment(d.path(), last);
    EXPECT_EQ(WeatherFileName(d.path()), "SITE0306.W96");
    last.line1 = last.line1.left(50) + QString("../x.W96").leftJustified(12) + last.line1.mid(62);
    ReplaceExperiment(d.path(), last);
    EXPECT_THROW(WeatherFileName(d.path()), UserError);
}

// Blank lines at the end of SGEXP.DIR (an editor often leaves one) are not a
// record: the list, the last experiment's files and an append see the same
// experiments as without them.
TEST(ExperimentDirectory, BlankLinesAtTheEndAreNotARecord) {
    for (const QByteArray &tail :
         {QByteArray("\r\n"), QByteArray("\r\n   \r\n\r\n"), QByteArray("\n")}) {
        SCOPED_TRACE(tail.toStdString());
        CeresDir d;
        d.fill({"01", "02"});
        putBytes(d.file(), bytesOf(d.file()) + tail);

        EXPECT_EQ(d.codes(), (QStringList{"dadn9601", "dadn9602"}));
        EXPECT_EQ(ReadExperiments(d.path()).size(), 2u);
        EXPECT_EQ(WeatherFileName(d.path()), "DADN0306.W96");
        EXPECT_EQ(InitialConditionsFileName(d.path()), "DADN9601.SG5");

        AppendExperiment(d.path(), record("03"));
        EXPECT_EQ(d.codes(), (QStringList{"dadn9601", "dadn9602", "dadn9603"}));
        EXPECT_EQ(ReadExperiment(d.path(), "dadn9603").record.line3, record("03").line3);
    }
}

// The list and the last experiment are read from the bytes of SGEXP.DIR (the
// last one from the end of the file); both must give what reading every line
// gives, whatever the line ends, blank lines or an unfinished last record.
TEST(ExperimentDirectory, ListAndLastExperimentMatchTheWholeFile) {
    const auto records = [](int n, const char *end) {
        QByteArray out;
        for (int i = 0; i < n; ++i) {
            const QByteArray k = QByteArray::number(10000 + i);
            out += "dadn" + k.right(4) + " " + ("Trial " + k).leftJustified(40) + " " +
                   ("W" + k + ".W96").leftJustified(12) + " CROPMAN.SG8" + end;
            out += "sprofile.sg2 " + ("I" + k + ".SG5").leftJustified(12) + " genetics.sg9" + end;
            out += "DVPTLEAF.SG               OUT1.SG" + QByteArray(end);
        }
        return out;
    };
    const QByteArray many = records(100, "\r\n");
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"one record", records(1, "\r\n")},
        {"more records than the tail", many},
        {"LF ends, no end on the last line", records(30, "\n").chopped(1)},
        {"blank and no-break-space lines at the end", many + "\r\n  \r\n\xA0\r\n"},
        {"more blank lines than the tail", many + QByteArray(70 * 2, '\n')},
        {"last record of two lines", many + "dadn9999 " + QByteArray("Short").leftJustified(40) +
                                         " WSHORT.W96\r\nsprofile.sg2 ISHORT.SG5\r\n"},
        {"last record of one line", many + "dadn9998 One line\r\n"},
        {"blank lines only", QByteArray("\r\n\r\n")},
    };
    const auto orError = [](const std::function<QString()> &read) -> QString {
        try {
            return read();
        } catch (const UserError &) {
            return QStringLiteral("<error>");
        }
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CeresDir d;
        putBytes(d.file(), c.bytes);
        const std::vector<ExperimentRecord> all = ReadExperiments(d.path());
        QStringList listed;
        for (const ExperimentRecord &r : all)
            listed << ExperimentListLine(r.line1);
        EXPECT_EQ(ReadExperimentList(d.path()), listed);
        // Read a part at a time, as the experiment window fills its list.
        for (const int part : {1, 2}) {
            ExperimentListReader reader(d.path());
            QStringList parts;
            while (!reader.atEnd()) {
                const QStringList got = reader.next(part);
                ASSERT_LE(got.size(), part);
                ASSERT_FALSE(got.isEmpty() && !reader.atEnd());
                parts += got;
            }
            EXPECT_EQ(parts, listed) << "parts of " << part;
        }
        const auto plain = [&](const QString &name) {
            return orError([&] { return checkedPlainName(name, kExperimentFile); });
        };
        const QString weather = all.empty() ? "<error>" : plain(all.back().file1());
        const QString initial = all.empty() ? "<error>" : plain(all.back().file(5));
        EXPECT_EQ(orError([&] { return WeatherFileName(d.path()); }), weather);
        EXPECT_EQ(orError([&] { return InitialConditionsFileName(d.path()); }), initial);
        for (const QString code : {"dadn0000", "dadn0001", "dadn9999", "dadn9998", "dadn"}) {
            ExperimentRecord last;
            for (const ExperimentRecord &r : all)
                if (r.line1.left(8) == code)
                    last = r;
            const FoundExperiment found = ReadExperiment(d.path(), code);
            EXPECT_EQ(found.record.line1 + found.record.line2 + found.record.line3,
                      last.line1 + last.line2 + last.line3)
                << code.toStdString();
            EXPECT_EQ(found.found, !last.line1.isEmpty()) << code.toStdString();
        }
    }
}

namespace {

// Start-up reads the last experiment ahead while the main menu is built; what
// was read is used only for the directory it was read from and while
// SGEXP.DIR is the file it was read from, and only once.
TEST(ExperimentDirectory, LastExperimentReadAheadOnlyWhileTheFileIsUnchanged) {
    ExperimentFields other = sampleFields("02");
    other.files[1] = "OTHER.SG5";
    CeresDir d;
    d.fill({"01"});
    ReadLastExperimentAhead(d.path());
    AppendExperiment(d.path(), FitExperimentFieldsWithCodes(other, "da", "dn").record);
    EXPECT_EQ(InitialConditionsFileName(d.path()), "OTHER.SG5");

    ReadLastExperimentAhead(d.path());
    EXPECT_EQ(InitialConditionsFileName(d.path()), "OTHER.SG5");
    EXPECT_EQ(InitialConditionsFileName(d.path()), "OTHER.SG5");

    CeresDir e;
    e.fill({"01"});
    ReadLastExperimentAhead(e.path());
    EXPECT_EQ(InitialConditionsFileName(d.path()), "OTHER.SG5");
    EXPECT_EQ(InitialConditionsFileName(e.path()), "DADN9601.SG5");

    ReadLastExperimentAhead(d.path());
    ASSERT_TRUE(QFile::remove(d.file()));
    EXPECT_THROW(InitialConditionsFileName(d.path()), UserError);
}

} // namespace

namespace {

// The last experiment of a SGEXP.DIR that has stood unchanged is remembered
// between runs; the remembered answer is the counted one, and a changed file
// is counted again.
TEST(ExperimentDirectory, RememberedLastExperimentIsTheCountedOneUntilTheFileChanges) {
    ExperimentFields other = sampleFields("02");
    other.files[1] = "OTHER.SG5";
    CeresDir d;
    d.fill({"01", "03"});
    QThread::msleep(2100); // settled: remembered from now on
    EXPECT_EQ(InitialConditionsFileName(d.path()), "DADN9601.SG5");
    EXPECT_TRUE(recallFileMemo(d.file(), "last experiment")) << "remembered";
    EXPECT_EQ(InitialConditionsFileName(d.path()), "DADN9601.SG5");
    EXPECT_EQ(WeatherFileName(d.path()), "DADN0306.W96");

    AppendExperiment(d.path(), FitExperimentFieldsWithCodes(other, "da", "dn").record);
    EXPECT_FALSE(recallFileMemo(d.file(), "last experiment"));
    EXPECT_EQ(InitialConditionsFileName(d.path()), "OTHER.SG5");
}

// A memo under the file's own stamp that names another experiment (the first)
// must not make start-up act on that experiment: what it says is checked
// against the file.
TEST(ExperimentDirectory, AMemoThatNamesAnotherExperimentIsIgnored) {
    CeresDir d;
    d.fill({"01", "03"});
    QThread::msleep(2100);
    const std::vector<ExperimentRecord> all = ReadExperiments(d.path());
    ASSERT_EQ(all.size(), 2u);
    const QString lastFile = InitialConditionsFileName(d.path());
    ASSERT_TRUE(recallFileMemo(d.file(), "last experiment"));

    QByteArray forged;
    QDataStream out(&forged, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    ExperimentRecord first = all.front();
    ASSERT_TRUE(first.line2.contains(lastFile));
    first.line2.replace(lastFile, "SBRB9601.SG5");
    out << true << first.line1 << first.line2 << first.line3;
    rememberFileMemo(d.file(), "last experiment", stampOf(d.file()), forged);
    ASSERT_EQ(recallFileMemo(d.file(), "last experiment"), forged);
    EXPECT_EQ(InitialConditionsFileName(d.path()), lastFile);
}

} // namespace
