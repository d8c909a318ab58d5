#pragma once
// Reading the crop model's output files OUT1.SG ... OUT5.SG.

#include <QString>
#include <QStringList>
#include <limits>

namespace zarn::cropmodel {

// What the scan of an output file found.
struct ModelOutput {
    QStringList lines; // every line of the file, in file order
    bool maturityFound = false;
    double yield = 0;     // yield at physiological maturity (the stored number / 100)
    QString maturityDate; // columns 1-6 of the maturity line
    bool sowingFound = false;
    QString sowingDate; // the 10 characters from c + 18 of the "Planting date" line
};

// Reads `fileName` ("OUT1.SG") in `ceresDir`, found whatever the case of its
// name. For each line and each start column c from 10 to 20: where the
// characters from c are "PHYSIOLOGICAL MATURITY" the yield is LeadingNumber of
// the biomass columns of the growth-stage row with the blank column before
// them (9 characters from c + 23), divided by 100, and the maturity date its
// date columns (1-6); where the characters from c are "Planting date" the
// sowing date is the value of that head line (10 characters from c + 18).
// The columns are those of cropfiles::outputs, which the model writes by.
// When several lines match, the last one gives the values. A missing or
// unreadable file throws UserError.
ModelOutput ScanModelOutput(const QString &ceresDir, const QString &fileName);

// The same scan over lines already read.
ModelOutput ScanModelOutputLines(const QStringList &lines);

// The calculation window's own reading of OUT1.SG in `ceresDir`: the first
// line on which "PHYSIOLOGICAL MATURITY" starts at a column c from 10 to 20
// (tried in that order) gives LeadingNumber of the biomass columns and the
// column after them (9 characters from c + 24);
// no such line gives 0. The value is returned as stored (not divided by 100).
// A missing or unreadable OUT1.SG throws UserError.
double ReadCalculationYield(const QString &ceresDir);

// The same rule over lines already read.
double CalculationYieldFromLines(const QStringList &lines);

// The most above-ground dry biomass a season can bring at maturity, t/ha: no
// crop grows more in one season, so a larger value is the output of a model
// that went wrong, not a harvest.
inline constexpr double kMaxSeasonBiomass = 150;

// A season's outcome as the model's OUT1.SG states it, checked for
// plausibility.
struct SeasonOutputCheck {
    bool simulated = false;       // the season ended at maturity with a plausible biomass
    bool reachedMaturity = false; // OUT1.SG has a maturity line (plausible or not)
    double biomass = std::numeric_limits<double>::quiet_NaN(); // t/ha, when simulated
    QString reason; // why the season is not simulated, when it is not
};

// The one check every reader of a season's result makes (the seasonal
// analysis, the batch of seasons, the run history) before a season counts as
// simulated: the first line on which "PHYSIOLOGICAL MATURITY" starts at a
// column from 10 to 20 (the line the calculation reads) must hold in its
// biomass field (g/m2) wholly a number, finite, not negative and at most
// kMaxSeasonBiomass t/ha. The biomass is given in t/ha (the field / 100).
// Anything else is not simulated, and `reason` says what the output held.
SeasonOutputCheck CheckSeasonOutput(const QStringList &out1Lines);

// Why a biomass of `tonnesPerHectare` cannot be a season's (not finite,
// negative, beyond kMaxSeasonBiomass), as a sentence; empty when it can.
QString ImplausibleBiomassReason(double tonnesPerHectare);

} // namespace zarn::cropmodel
