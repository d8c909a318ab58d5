#pragma once
// The calculation window "Z.A.R.N. Calculation": reads the crop model's yield,
// works out the mill's balance from the default crushing method, harvest
// method and variety, and for the land area typed the season's products,
// revenue and balance.
#include "base/windows/zarnwindow.h"
#include "processing/calculation.h"
#include "ui_zarnCalculationForm.h"

#include <QHash>

namespace zarn {

class zarnCalculationForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnCalculationForm();
    ~zarnCalculationForm() override;
    // The load calculation; runs again when the economics window hands back
    // its totals.
    void load() override;

    // The land area changed: the season's products, then the revenue.
    // Throws UserError when the reference database cannot be read.
    void RecalculateProducts();
    // Revenue and balance from the products shown and the process costs.
    void CalculateRevenue();

    // Every value shown, one row each: frame, caption, value, unit. The value
    // is the one computed for the control, at the precision it is shown with,
    // never read back from the control's text (which the per-hectare ethanol
    // estimate replaces). "Export CSV..." writes them under a header row.
    QList<QStringList> exportRows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_zarnCalcLandUsed_textChanged(const QString &text);
    void on_zarnCalcValueButton_clicked();
    void on_ZarnCalcProcessVariablesButton_clicked();
    void on_zarnCalcExit_clicked();
    void on_zarnCalcExportCSVButton_clicked();

private:
    void loadSteps();
    void setLandText(const QString &text);
    void publishLand();
    void checkLandArea();
    void showEthanolPerHectare();
    void leadToCropModel();

    // Kept from one event to the next while the window is open.
    processing::CrushingValues m_crushing;
    processing::HarvestValues m_harvest;
    double m_ethanolPrice = 0;
    double m_electricityPrice = 0;
    // The reference database while the load runs (null otherwise).
    const db::Database *m_loadDatabase = nullptr;
    processing::Revenue m_revenue;
    // What each control shows, as computed: numbers and texts by control name.
    QHash<QString, double> m_shownNumbers;
    QHash<QString, QString> m_shownTexts;

    Ui::zarnCalculationForm ui;
};

} // namespace zarn
