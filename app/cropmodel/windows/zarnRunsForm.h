#pragma once
// The runs window: every kept crop-model run, newest first, with its inputs
// and season summary; rename, delete, restore a run's outputs, tick runs to
// compare their biomass on a bar chart, export the table.
#include "base/windows/zarnwindow.h"
#include "cropmodel/runsmodel.h"
#include "ui_zarnRunsForm.h"

class QBarSeries;
class QBarSet;

namespace zarn {

class zarnRunsForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnRunsForm();
    void load() override;

    // The run of the selected row, or nullptr.
    const cropmodel::RunRecord *currentRun() const;
    // The current run; none (after saying to choose one) when no row is current.
    const cropmodel::RunRecord *chosenRun() const;
    void selectRun(int number);

    // What the bar chart shows: one bar per ticked run.
    QStringList barLabels() const;
    std::vector<double> barValues() const;
    QStringList barToolTips() const { return m_barTips; }

public slots:
    // Reads the runs again (after a run was kept).
    void reload();

private slots:
    void on_zarnRunsRenameButton_clicked();
    void on_zarnRunsDeleteButton_clicked();
    void on_zarnRunsRestoreButton_clicked();
    void on_zarnRunsSeasonChartButton_clicked();
    void on_zarnRunsExportButton_clicked();
    void on_zarnRunsSaveChartButton_clicked();
    void on_zarnRunsCloseButton_clicked();

private:
    void drawChart();

    cropmodel::RunsModel m_model;
    QBarSeries *m_series = nullptr;
    QBarSet *m_set = nullptr;
    QStringList m_barTips;

    Ui::zarnRunsForm ui;
};

} // namespace zarn
