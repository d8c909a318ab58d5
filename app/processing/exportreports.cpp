#include "processing/exportreports.h"

#include "base/numbers.h"

namespace zarn::processing {

namespace {

QString moneyUnit(const QString &currency) {
    return currency.trimmed().isEmpty() ? QStringLiteral("money") : currency.trimmed();
}

} // namespace

Report SeasonalReport(const SeasonalAnalysis &analysis, const QString &currency) {
    Report report;
    report.title = QStringLiteral("Seasonal analysis: %1").arg(analysis.name);
    report.inputs << qMakePair(QStringLiteral("Analysis"), analysis.name)
                  << qMakePair(QStringLiteral("Made"), analysis.created)
                  << qMakePair(QStringLiteral("Experiment"), analysis.experiment)
                  << qMakePair(QStringLiteral("Weather"), analysis.weather)
                  << qMakePair(QStringLiteral("Seed"), QString::number(analysis.seed))
                  << qMakePair(QStringLiteral("Seasons"), QString::number(analysis.seasons.size()));
    for (qsizetype t = 0; t < analysis.treatments.size(); ++t)
        report.inputs << qMakePair(QStringLiteral("Treatment %1").arg(t + 1),
                                   analysis.treatments[t].label);
    report.inputs << qMakePair(QStringLiteral("Currency"), moneyUnit(currency));

    ReportTable seasons =
        tableFromCsv(QStringLiteral("Seasons"), SeasonCsvHeader(), SeasonCsvRows(analysis));
    // The money columns: revenue, the process costs and balance, the full cost and margin.
    for (ReportColumn &c : seasons.columns)
        for (const QLatin1String money :
             {QLatin1String("revenue"), QLatin1String("process costs"),
              QLatin1String("process balance"), QLatin1String("full cost"),
              QLatin1String("full-cost margin")})
            if (c.name.startsWith(money)) {
                // A heading's bracket that says what the figure includes stays in its name.
                if (c.unit.contains(QLatin1Char(' ')))
                    c.name += QStringLiteral(" (") + c.unit + u')';
                c.unit = moneyUnit(currency);
                c.decimals = 2;
            }
    if (ReportColumn *c = seasons.column(QStringLiteral("year")))
        c->decimals = 0;
    report.tables << seasons;
    report.notes
        << QStringLiteral("Revenue at reference prices: the gross revenue of the ethanol and "
                          "electricity the season's dry yield gives through the calculation's "
                          "processing chain, at the prices of the calculation.")
        << QStringLiteral(
               "Process costs: the process labour and energy of the calculation for that "
               "yield; process balance: revenue less those costs, as the calculation "
               "window shows it. Land rent, land preparation, crop management, water, "
               "nitrogen, capital and maintenance are not in them.")
        << QStringLiteral("Full cost: every cost of the season by its driver (per hectare, per "
                          "tonne harvested and crushed, per unit of product, the season's own "
                          "irrigation water and nitrogen, capital charged as chosen in the season "
                          "economics); full-cost margin: revenue less the full cost.")
        << QStringLiteral("A season the crop model could not simulate has no figures; its note "
                          "says why.");
    return report;
}

Report SeasonEconomicsReport(const Season &season, const std::vector<bool> &included,
                             const Indicators &indicators, const EconomicsOptions &options,
                             const QString &currency,
                             const QList<QPair<QString, QString>> &inputs) {
    Report report;
    report.title = QStringLiteral("Season economics");
    report.inputs = inputs;
    report.inputs
        << qMakePair(QStringLiteral("Land area (ha)"), PlainDecimal(season.landArea))
        << qMakePair(QStringLiteral("Dry yield (t/ha)"), PlainDecimal(season.yieldPerHectare))
        << qMakePair(QStringLiteral("Horizon (seasons)"), QString::number(options.seasons))
        << qMakePair(QStringLiteral("Discount rate (%)"), PlainDecimal(options.discountPercent))
        << qMakePair(QStringLiteral("Inflation (%)"), PlainDecimal(options.inflationPercent))
        << qMakePair(QStringLiteral("Joint costs allocated by"), allocationText(options.allocation))
        << qMakePair(QStringLiteral("Currency"), moneyUnit(currency));
    ReportTable items =
        tableFromCsv(QStringLiteral("Items and indicators"), ItemsCsvHeader(currency),
                     ItemsCsvRows(season, included, indicators, options, currency));
    for (ReportColumn &c : items.columns)
        c.decimalsPerCell = c.name == QLatin1String("Quantity") || c.name == QLatin1String("Rate");
    for (ReportColumn &c : items.columns)
        if (c.name.startsWith(QLatin1String("Amount")))
            c.decimals = 2;
    report.tables << items;
    int excluded = 0;
    for (std::size_t i = 0; i < season.items.size(); ++i)
        excluded += i < included.size() && !included[i];
    report.notes
        << QStringLiteral("Full cost: every ticked cost row of the season — labour and energy of "
                          "each step, land rent, land preparation and crop management per hectare "
                          "times the area, the annualised capital of every machine and of the "
                          "conversion units in use, and their maintenance.%1")
               .arg(excluded ? QStringLiteral(" %1 row(s) are unticked and left out.").arg(excluded)
                             : QString())
        << QStringLiteral("Full-cost balance: the ticked revenues less the full cost.")
        << QStringLiteral("Calculation window balance: gross revenue less the process labour and "
                          "energy of the calculation only (no land, capital or maintenance).")
        << QStringLiteral("Margin per hectare: the full-cost balance divided by the land area.")
        << QStringLiteral("Costs per tonne crushed, per litre of ethanol and per MWh: the full "
                          "cost, joint costs shared between ethanol and electricity by %1.")
               .arg(allocationText(options.allocation))
        << QStringLiteral("NPV, IRR and payback: over %1 seasons at %2 % discount and %3 % "
                          "inflation; machines and conversion units are bought at the start and "
                          "again when their life ends.")
               .arg(options.seasons)
               .arg(PlainDecimal(options.discountPercent), PlainDecimal(options.inflationPercent));
    return report;
}

Report CalculationReport(const QList<QStringList> &rows,
                         const QList<QPair<QString, QString>> &inputs, const QString &currency) {
    Report report;
    report.title = QStringLiteral("Calculation");
    report.inputs = inputs;
    report.inputs << qMakePair(QStringLiteral("Currency"), moneyUnit(currency));
    ReportTable values = tableFromCsv(QStringLiteral("Calculation"),
                                      {QStringLiteral("Frame"), QStringLiteral("Caption"),
                                       QStringLiteral("Value"), QStringLiteral("Unit")},
                                      rows);
    if (ReportColumn *c = values.column(QStringLiteral("Value")))
        c->decimalsPerCell = true;
    report.tables << values;
    report.notes << QStringLiteral("Balance: the gross revenue of the ethanol and electricity "
                                   "produced less the process labour and energy costs of the "
                                   "chain's steps. Land rent, land preparation, crop management, "
                                   "capital and maintenance are not included; the season "
                                   "economics window itemises them.");
    return report;
}

} // namespace zarn::processing
