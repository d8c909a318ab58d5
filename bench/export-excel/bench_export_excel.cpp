// bench_export_excel - "Export Excel..." of the seasonal analysis window on a
// large stored analysis, against "Export CSV..." and "PDF Report..." of it.
//
//   bench_export_excel [repeats] [seasons]
//
// Copies the built bundle to a temporary directory, stores an analysis of
// `seasons` seasons (default 12,000: 4 treatments x 3,000 years, every tenth
// season not simulated) in its Sorghum.mdb, opens zarnSeasonalAnalysis on the
// offscreen platform and opens the analysis. Then `repeats` times (default 5)
// presses "Export CSV...", "Export Excel..." (the seasons sheet, the summary,
// the inputs, the CDF chart with its data) and "PDF Report...", each answered
// by a scripted file chooser, and prints the median and best of each in
// milliseconds, the workbook's size and the ratio of the Excel export to the
// CSV export. Target: the Excel export under 2 s.
#include "base/messages.h"
#include "base/sharedstate.h"
#include "base/windows/savefile.h"
#include "base/windows/windowregistry.h"
#include "processing/seasonal.h"
#include "shell/startup.h"
#include "support/benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

zarn::processing::SeasonalAnalysis analysisOf(int seasons) {
    zarn::processing::SeasonalAnalysis a;
    a.name = QStringLiteral("Benchmark");
    a.created = QStringLiteral("2026-12-13T10:00:00");
    a.experiment = QStringLiteral("UFGA7801");
    a.weather = QStringLiteral("generated");
    a.seed = 7;
    const int treatments = 4;
    for (int t = 0; t < treatments; ++t)
        a.treatments << zarn::processing::Treatment{
            QStringLiteral("Sowing day %1, Irrigation %2")
                .arg(100 + 30 * (t / 2))
                .arg(t % 2 ? QStringLiteral("automatic") : QStringLiteral("none")),
            100 + 30 * (t / 2),
            {},
            t % 2 == 1,
            {}};
    for (int i = 0; i < seasons; ++i) {
        zarn::processing::SeasonRecord r;
        r.treatment = i % treatments;
        r.year = 1000 + i / treatments;
        r.outcome.simulated = i % 10 != 9;
        r.outcome.message = r.outcome.simulated ? QString() : QStringLiteral("no maturity");
        const double x = 0.37 * i;
        r.outcome.biomass = 18 + 6 * std::sin(x) + 0.001 * i;
        r.outcome.maturity = QDate(2000, 8, 1).addDays(i % 60);
        r.products.dryYield = r.outcome.biomass * 73 / 3.1;
        r.products.ethanolLitres = r.products.dryYield * 412.7;
        r.products.electricityMWh = r.products.dryYield * 0.913;
        r.products.revenue = r.products.ethanolLitres * 0.55 + r.products.electricityMWh * 80;
        r.products.costs = 40000 + 11.3 * (i % 977);
        r.products.balance = r.products.revenue - r.products.costs;
        a.seasons << r;
    }
    return a;
}

struct Figures {
    std::vector<double> ms;
    double median() {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[ms.size() / 2];
    }
    double best() { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int seasons = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12000;

    QTemporaryDir dir;
    const QString program = dir.path() + "/";
    if (!zarn::bench::copyTree(QStringLiteral(ZARN_BUNDLE_DIR), dir.path()))
        return 1;
    zarn::setProgramDirectory(program);
    QDir::setCurrent(program);
    zarn::loadStartupDefaults(program, 2026);
    if (!zarn::guarded([&] {
            zarn::processing::SaveSeasonalAnalysis(program + "Sorghum.mdb", analysisOf(seasons));
        }))
        return 1;
    QWidget *w = zarn::WindowRegistry::show(QStringLiteral("zarnSeasonalAnalysis"));
    if (!w)
        return 1;
    w->findChild<QPushButton *>(QStringLiteral("zarnSeasonalOpenButton"))->click();
    QApplication::processEvents();

    QString answer;
    zarn::setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return answer; });
    const auto time = [&](const char *button, const QString &file) {
        answer = dir.filePath(file);
        QFile::remove(answer);
        const auto start = std::chrono::steady_clock::now();
        w->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        const auto end = std::chrono::steady_clock::now();
        if (!QFileInfo::exists(answer)) {
            std::fprintf(stderr, "%s wrote no %s\n", button, qPrintable(answer));
            std::exit(1);
        }
        return std::chrono::duration<double, std::milli>(end - start).count();
    };
    Figures csv, excel, pdf;
    for (int i = 0; i < repeats; ++i) {
        csv.ms.push_back(time("zarnSeasonalExportButton", "seasons.csv"));
        excel.ms.push_back(time("zarnSeasonalExportExcelButton", "seasons.xlsx"));
        pdf.ms.push_back(time("zarnSeasonalPdfReportButton", "seasons.pdf"));
    }
    std::printf("seasonal analysis of %d seasons, %d repeats (median / best, ms)\n", seasons,
                repeats);
    std::printf("  Export CSV...    %8.1f / %8.1f   %lld bytes\n", csv.median(), csv.best(),
                QFileInfo(dir.filePath("seasons.csv")).size());
    std::printf("  Export Excel...  %8.1f / %8.1f   %lld bytes   %.2f x CSV   target < 2000 ms\n",
                excel.median(), excel.best(), QFileInfo(dir.filePath("seasons.xlsx")).size(),
                excel.median() / std::max(csv.median(), 1e-9));
    std::printf("  PDF Report...    %8.1f / %8.1f   %lld bytes\n", pdf.median(), pdf.best(),
                QFileInfo(dir.filePath("seasons.pdf")).size());
    zarn::WindowRegistry::closeAll();
    return 0;
}
