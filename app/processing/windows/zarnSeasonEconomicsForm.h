#pragma once
// "Season Economics": every cost of the current calculation's season
// itemised with a tick to include it, the revenues, the calculation window's
// balance beside the full-cost balance, the indicators (costs per tonne, per
// litre and per MWh, margin per hectare, NPV, IRR, payback over a horizon of
// seasons) and a tornado of the NPV's sensitivity; "Export CSV..." writes
// the table and the indicators.
#include "base/windows/zarnwindow.h"
#include "processing/economics.h"
#include "ui_zarnSeasonEconomicsForm.h"

#include <memory>
#include <optional>

class QBarCategoryAxis;
class QTimer;
class QBarSet;
class QCategoryAxis;

namespace zarn {

class SeasonItemsModel;

class zarnSeasonEconomicsForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnSeasonEconomicsForm();
    ~zarnSeasonEconomicsForm() override;
    // Reads the current calculation, the yield of the crop model and the land
    // area (the calculation window's, when it is open) and prices the season.
    void load() override;

    // The season on display, its ticks and its indicators.
    const processing::Season &season() const { return m_season; }
    const std::vector<bool> &included() const { return m_included; }
    const processing::Indicators &indicators() const { return m_indicators; }
    const std::vector<processing::TornadoBar> &tornado() const { return m_tornado; }
    // Sets the tick of a row (as clicking it does) and recomputes.
    void setIncluded(int row, bool included);
    // Works out the NPV's sensitivity and redraws the tornado.
    void RecomputeTornado();

    // The price scenario, quantities and options as the window's fields hold
    // them; a field that is not wholly a number is a UserError naming it.
    processing::EconomicsSettings settingsOfFields() const;

protected:
    // Keeps a scenario still waiting to be kept.
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_zarnSeasonEconomicsSaveChartButton_clicked();
    void on_zarnSeasonEconomicsExportButton_clicked();
    void on_zarnSeasonEconomicsCloseButton_clicked();
    void on_zarnSeasonEconomicsReferencePricesButton_clicked();

private:
    processing::EconomicsOptions options() const;
    void showPrices(const processing::PriceScenario &prices);
    void showSettings(const processing::EconomicsSettings &settings);
    void chooseScenario(const QString &name);
    // Prices the season from the fields; a field that is no number is named
    // in the status line and nothing is priced or stored.
    void priceSeason();
    // Stores the fields as the current scenario (errors in the status line).
    void storeSettings();
    void setStatus(const QString &error);
    void recompute();
    void showIndicators();
    void setupTornado();
    void layOut();

    processing::SeasonData m_data;
    double m_modelYield = 0; // the crop model's yield when the window was loaded
    QString m_notes;         // what the load found, shown under any error
    bool m_loading = false;
    std::optional<processing::EconomicsSettings> m_stored; // as last kept in the database
    // Keeping waits for a pause in the typing, off the path of each recomputation.
    QTimer *m_storeTimer = nullptr;
    processing::Season m_season;
    std::vector<bool> m_included;
    processing::Indicators m_indicators;
    std::vector<processing::TornadoBar> m_tornado;
    SeasonItemsModel *m_model = nullptr;
    QBarSet *m_lowSet = nullptr;
    QBarSet *m_highSet = nullptr;
    QBarCategoryAxis *m_factorAxis = nullptr;
    QCategoryAxis *m_npvAxis = nullptr;

    Ui::zarnSeasonEconomicsForm ui;
};

} // namespace zarn
