#pragma once
// "Seasonal Analysis": the last experiment over many weather years and one or
// two factors' values, every season carried through the mill and the
// economics of the current calculation; the spread of each treatment as a
// table, box plots and cumulative probability curves of the balance; stored
// analyses reopened and exported. The work is the GUI-free
// processing/seasonal.* and processing/seasonalrunner.*.
#include "base/windows/zarnwindow.h"
#include "processing/seasonal.h"
#include "processing/seasonalrunner.h"
#include "ui_zarnSeasonalAnalysis.h"

namespace zarn {

class zarnSeasonalAnalysis : public ZarnWindow {
    Q_OBJECT
public:
    zarnSeasonalAnalysis();
    void load() override;

private slots:
    void on_zarnSeasonalSaveCdfButton_clicked();
    void on_zarnSeasonalSaveBoxButton_clicked();
    void on_zarnSeasonalRunButton_clicked();
    void on_zarnSeasonalCancelButton_clicked();
    void on_zarnSeasonalSavePlanButton_clicked();
    void on_zarnSeasonalOpenButton_clicked();
    void on_zarnSeasonalExportButton_clicked();
    void on_zarnSeasonalCloseButton_clicked();
    void on_zarnSeasonalMeasure_currentIndexChanged(int index);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void refreshSaved();
    void showProgress(int done, int total);
    void runFinished();
    void showAnalysis();
    void drawCharts();
    void setRunning(bool running);
    void showDates();
    void rememberChoices() const;
    void restoreChoices();
    QList<processing::FactorLevels> factorLevels() const;

    Ui::zarnSeasonalAnalysis ui;
    processing::SeasonalRunner m_runner;
    processing::SeasonalAnalysis m_analysis;
    processing::SeasonalAnalysis m_pending; // the run going on
    QList<processing::TreatmentSummary> m_summaries;
    int m_year = 0; // the experiment's year, for the dates of sowing days
    QLabel *m_dates1 = nullptr;
    QLabel *m_dates2 = nullptr;
};

} // namespace zarn
