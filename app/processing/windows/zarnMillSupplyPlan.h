#pragma once
// "Mill Supply Plan": the mill's off-season window and capacities, its
// supply fields (one by one or in blocks sown every k days), every field's
// season of many weather years on the season engine, then each year's
// harvest, mill queue, sugar lost, idle days and full-cost margin; the
// spread over the years, a daily chart of supply against capacity, stored
// plans compared side by side and exported. The work is the GUI-free
// processing/supplyplan.* and processing/supplyrun.*.
#include "base/report.h"
#include "base/windows/zarnwindow.h"
#include "processing/supplyrun.h"
#include "ui_zarnMillSupplyPlan.h"

#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

namespace zarn {

class zarnMillSupplyPlan : public ZarnWindow {
    Q_OBJECT
public:
    zarnMillSupplyPlan();
    ~zarnMillSupplyPlan() override;
    void load() override;

    // The plan shown (the last run or opened).
    const processing::SupplyPlan &plan() const { return m_plan; }

signals:
    // A run ended (stored, refused or cancelled).
    void runEnded();

private slots:
    void on_zarnSupplyRunButton_clicked();
    void on_zarnSupplyCancelButton_clicked();
    void on_zarnSupplyAddBlockButton_clicked();
    void on_zarnSupplyAddFieldButton_clicked();
    void on_zarnSupplyRemoveFieldButton_clicked();
    void on_zarnSupplyOpenButton_clicked();
    void on_zarnSupplyCompareButton_clicked();
    void on_zarnSupplyExportButton_clicked();
    void on_zarnSupplyCloseButton_clicked();
    void on_zarnSupplyChartYear_currentIndexChanged(int index);
    void on_zarnSupplySearchButton_clicked();
    void on_zarnSupplySavePlanButton_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The plan shown as a report: its inputs, years, spread and chart.
    Report report() const;
    processing::SupplyMill readMill() const;
    QList<processing::SupplyField> readFields() const;
    void appendField(const processing::SupplyField &field);
    void refreshSaved();
    void setRunning(bool running);
    void poll();
    void finishRun();
    void showPlan();
    void drawChart();
    void showCandidates();
    // Runs `work` on the worker thread; poll() ends it.
    void startWork(std::function<void()> work);

    Ui::zarnMillSupplyPlan ui;
    processing::SupplyPlan m_plan;
    processing::SupplyPlan m_pending;
    processing::SeasonWork m_work;
    processing::SupplySeasons m_seasons;
    std::thread m_thread;
    std::atomic<int> m_done{0};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_stop{false};
    QString m_failure;
    bool m_searching = false; // the work under way is a search
    QList<processing::SupplyCandidate> m_candidates;
    double m_maxIdleProbability = 1;
    QTimer m_poll;
};

} // namespace zarn
