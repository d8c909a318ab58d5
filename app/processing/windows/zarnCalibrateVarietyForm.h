#pragma once
// "Calibrate Variety...": the trials of the last experiment (one per sowing
// day) with their observed flowering and maturity dates and daily observed
// data, the variety to start from, the coefficients to estimate with their
// prior ranges; runs the two-stage calibration off the window's thread with
// progress, time left and Cancel; shows the coefficients before and after
// with their posterior spread, the statistics per variable and simulated
// against observed; keeps every calibration (reopened from "Stored") and
// saves the result as a new variety. "Screen Sensitivity" shows the Morris
// screening of the chosen coefficients.
#include "base/windows/zarnwindow.h"
#include "processing/calibration.h"
#include "ui_zarnCalibrateVarietyForm.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

namespace zarn {

class zarnCalibrateVarietyForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnCalibrateVarietyForm();
    ~zarnCalibrateVarietyForm() override;
    void load() override;

    bool isRunning() const { return m_worker != nullptr; }
    const processing::CalibrationResult &result() const { return m_result; }
    int storedId() const { return m_storedId; }
    // The trials and options as the controls set them (UserError naming the
    // trial and field that is wrong).
    QList<processing::CalibrationTrial> trialsOfControls() const;
    processing::CalibrationOptions optionsOfControls() const;
    const processing::ScreeningResult &screening() const { return m_screening; }

signals:
    // The calibration or screening ended (done, cancelled or refused).
    void runEnded();

private slots:
    void on_zarnCalibrateAddTrialButton_clicked();
    void on_zarnCalibrateRemoveTrialButton_clicked();
    void on_zarnCalibrateObservedButton_clicked();
    void on_zarnCalibrateVariety_currentIndexChanged(int index);
    void on_zarnCalibrateRunButton_clicked();
    void on_zarnCalibrateScreenButton_clicked();
    void on_zarnCalibrateCancelButton_clicked();
    void on_zarnCalibrateOpenButton_clicked();
    void on_zarnCalibrateSaveVarietyButton_clicked();
    void on_zarnCalibrateCloseButton_clicked();

private:
    void startWorker(const QString &status,
                     const std::function<void(const processing::CalibrationProgress &)> &job);
    void showProgress(int done, int total);
    void finishRun();
    void showResult();
    void showScreening();
    void fillStored();
    void setRunning(bool running);

    std::vector<cropmodel::VarietyRow> m_varieties;
    std::unique_ptr<processing::SeasonSetup> m_setup;
    processing::CalibrationResult m_result;
    processing::ScreeningResult m_screening;
    int m_storedId = 0;
    // The run off the window's thread, what it was given and what it left.
    QThread *m_worker = nullptr;
    std::atomic<bool> m_cancel{false};
    QElapsedTimer m_clock;
    QString m_error, m_errorTitle;
    bool m_screeningRun = false;
    QList<processing::CalibrationTrial> m_runTrials;
    processing::CalibrationOptions m_runOptions;
    QString m_runVariety;

    Ui::zarnCalibrateVarietyForm ui;
};

} // namespace zarn
