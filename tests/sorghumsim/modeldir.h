#pragma once
// Running the stand-in crop model WINCERES/sorghum.exe as the application
// runs it: in a private directory holding copies of its input files, read
// back with the application's own readers of OUT1.SG.
#include "base/textfiles.h"
#include "cropfiles/layouts.h"
#include "cropmodel/modeloutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace sorghumsim_test {

inline const QString kProgram = QStringLiteral(ZARN_BUNDLE_DIR "/WINCERES/sorghum.exe");
// A season of the crop-model directory's layout (Frau weather, 1996).
inline const QString kSeason = QStringLiteral(ZARN_TEST_DATA_DIR "/sorghumsim/season/");
inline const QString kSeasonWeather = QStringLiteral("frau0407.W96");
inline const QString kBundleInputs = QStringLiteral(ZARN_BUNDLE_DIR "/WINCERES/");

struct ModelRun {
    int exitCode = -1;
    bool crashed = false;
    bool timedOut = false;
    qint64 milliseconds = 0;
    QString errors; // standard error
};

// A private model directory holding a copy of the input files of `from`
// (not the program, not earlier outputs).
class ModelDir {
public:
    explicit ModelDir(const QString &from) {
        const auto files = QDir(from).entryInfoList(QDir::Files);
        for (const QFileInfo &fi : files) {
            const QString name = fi.fileName();
            if (name.compare("sorghum.exe", Qt::CaseInsensitive) == 0 ||
                QDir::match("out?.sg", name))
                continue;
            QFile::copy(fi.absoluteFilePath(), path() + name);
            QFile::setPermissions(path() + name, fi.permissions() | QFileDevice::WriteOwner);
        }
    }
    QString path() const { return m_dir.path() + "/"; }
    bool has(const QString &name) const { return zarn::fileExists(path(), name); }

    QStringList lines(const QString &name) const { return zarn::readLines(path(), name); }
    void write(const QString &name, const QStringList &lines) const {
        zarn::writeLines(path(), name, lines);
    }
    // Changes line `lineNo` (1-based) of `name`.
    void edit(const QString &name, int lineNo, const std::function<void(QString &)> &change) const {
        QStringList l = lines(name);
        change(l[lineNo - 1]);
        write(name, l);
    }
    // Puts `value` (right-aligned, zeros in front) into the columns of value
    // `field` (cropfiles::cropman::ValueField) of line 2 of CROPMAN.sg8.
    void setManagement(std::size_t field, const QString &value) const {
        namespace c = cropfiles::cropman;
        const int start = cropfiles::start(c::kValues, field);
        const int width = c::kValues[field].width;
        edit("CROPMAN.sg8", 2,
             [&](QString &l) { l.replace(start - 1, width, value.rightJustified(width, '0')); });
    }
    // Puts `option` (1-4) into the irrigation option of CROPMAN.sg8.
    void setIrrigation(int option) const {
        setManagement(cropfiles::cropman::IrrigationOption, QString::number(option));
    }

    ModelRun run(int timeoutMs = 60000) const {
        QProcess p;
        p.setWorkingDirectory(path());
        QElapsedTimer clock;
        clock.start();
        p.start(kProgram, {});
        ModelRun r;
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            r.timedOut = true;
            r.errors = "the model did not end in time";
            return r;
        }
        r.milliseconds = clock.elapsed();
        r.crashed = p.exitStatus() != QProcess::NormalExit;
        r.exitCode = p.exitCode();
        r.errors = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    QByteArray bytes(const QString &name) const {
        QFile f(zarn::findFile(path(), name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeBytes(const QString &name, const QByteArray &content) const {
        QFile f(zarn::findFile(path(), name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    // The value after `label` on the OUT5.SG line that starts with it.
    double summary(const QString &label) const {
        for (const QString &line : lines("OUT5.SG"))
            if (line.trimmed().startsWith(label))
                return line.mid(line.indexOf(label) + label.size())
                    .trimmed()
                    .section(' ', 0, 0)
                    .toDouble();
        ADD_FAILURE() << "no " << label.toStdString() << " in OUT5.SG";
        return -1;
    }

    // Columns of the daily lines of `name` (OUT2.SG, OUT3.SG) whose date
    // starts with a day number, split at blanks: [0] day, [1] month, [2] day
    // of year, [3] days after planting, then the file's own columns.
    QList<QStringList> dailyRows(const QString &name) const {
        QList<QStringList> rows;
        static const QRegularExpression day(R"(^\d\d [A-Z]{3}  +\d+ +(-|\d+) +-?\d)");
        for (const QString &line : lines(name))
            if (day.match(line).hasMatch())
                rows << line.split(' ', Qt::SkipEmptyParts);
        return rows;
    }

    // No output of any run, whole or partial.
    bool hasNoOutputs() const {
        return QDir(path())
            .entryList({"out?.sg*", ".out?.sg*"}, QDir::Files | QDir::Hidden)
            .isEmpty();
    }

private:
    QTemporaryDir m_dir;
};

// One day of made-up weather.
struct MadeDay {
    double radiation = 20, tmax = 30, tmin = 20, rain = 0;
};

// A daily weather file of `code` at `latitude` for days `first` to `last` of
// 1996 (a leap year), in the layout the application writes: day of year run
// straight into the radiation.
inline QStringList madeWeather(const QString &code, double latitude, int first, int last,
                               const std::function<MadeDay(int doy)> &day) {
    QStringList lines{QString("%1 %2 0.00").arg(code).arg(latitude, 0, 'f', 2)};
    const auto number = [](double v, int width, int decimals) {
        return (v < 0 ? "-" : "") + QString::number(std::abs(v), 'f', decimals)
                                        .rightJustified(width - (v < 0 ? 1 : 0), '0');
    };
    for (int doy = first; doy <= last; ++doy) {
        const MadeDay d = day(doy);
        lines << QString("%1 96 %2%3 %4 %5 %6")
                     .arg(code)
                     .arg(doy)
                     .arg(number(d.radiation, 6, 2), number(d.tmax, 5, 1), number(d.tmin, 5, 1),
                          number(d.rain, 5, 1));
    }
    return lines;
}

// The yield in t/ha as the run-result window reads it (ScanModelOutput), after
// checking that the calculation window's rule reads the same number.
inline double yieldOf(const ModelDir &dir) {
    const zarn::cropmodel::ModelOutput out =
        zarn::cropmodel::ScanModelOutput(dir.path(), "OUT1.SG");
    EXPECT_TRUE(out.maturityFound);
    EXPECT_DOUBLE_EQ(zarn::cropmodel::ReadCalculationYield(dir.path()) / 100.0, out.yield);
    return out.yield;
}

inline double runYield(const ModelDir &dir) {
    const ModelRun r = dir.run();
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    return r.exitCode == 0 ? yieldOf(dir) : -1;
}

} // namespace sorghumsim_test
