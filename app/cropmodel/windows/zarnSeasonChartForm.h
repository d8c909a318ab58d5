#pragma once
// The season chart window: daily outputs of the ticked runs (any numeric
// column of OUT2.SG to OUT4.SG) through the season, against days after
// planting or the date, with observed field data as points and the
// statistics of each run against them.
#include "base/report.h"
#include "base/windows/zarnwindow.h"
#include "cropmodel/runsmodel.h"
#include "cropmodel/season.h"
#include "ui_zarnSeasonChartForm.h"

#include <QLabel>
#include <map>
#include <optional>

namespace zarn {

class zarnSeasonChartForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnSeasonChartForm();
    ~zarnSeasonChartForm() override;
    void load() override;

    cropmodel::RunsModel &runs() { return m_runs; }
    // Ticks a variable of the list by its name ("LAI"); false when not listed.
    bool tickVariable(const QString &name, bool ticked = true);
    QStringList variableCaptions() const;
    void setByDate(bool byDate);
    // Loads observed data from a file as "Observed data..." does.
    bool loadObserved(const QString &path);

    // What is drawn: the lines, and the names of every series with the legend.
    const std::vector<cropmodel::PlotSeries> &plotted() const { return m_plotted; }
    QStringList seriesNames() const;
    // What "Export Excel..." and "PDF Report..." write.
    Report seasonReport() const;

public slots:
    void redraw();

private slots:
    void on_zarnSeasonChartObservedButton_clicked();
    void on_zarnSeasonChartExportButton_clicked();
    void on_zarnSeasonChartSaveChartButton_clicked();
    void on_zarnSeasonChartCloseButton_clicked();

private:
    const std::vector<cropmodel::SeasonVariable> &outputsOf(const cropmodel::RunRecord &run);
    void fillVariables();
    void fillStatistics();

    cropmodel::RunsModel m_runs;
    std::map<int, std::vector<cropmodel::SeasonVariable>> m_outputs; // by run number
    std::optional<cropmodel::ObservedData> m_observed;
    std::vector<cropmodel::PlotSeries> m_plotted;
    bool m_filling = false;
    bool m_ticking = false; // runs ticked one by one, drawn once after
    QLabel *m_observedStatus = nullptr;

    Ui::zarnSeasonChartForm ui;
};

} // namespace zarn
