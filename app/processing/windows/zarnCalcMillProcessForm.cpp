#include "processing/windows/zarnCalcMillProcessForm.h"
#include "base/numbers.h"

#include "base/sharedstate.h"
#include "base/windows/windowregistry.h"
#include "processing/calculation.h"
#include "processing/calculationvalues.h"

namespace zarn {

zarnCalcMillProcessForm::zarnCalcMillProcessForm() {
    ui.setupUi(this);
}

// Whole tonnes per day; the coal and LP-steam rows have no figures.
void zarnCalcMillProcessForm::load() {
    const SharedState &s = shared();
    const auto whole = [](double v) { return PlainDecimal(processing::wholePart(v)); };
    ui.zarnCalcMillType->setText(s.gCrushingMethod);
    const processing::MillFigures &mill = processing::calculationValues().mill();
    ui.zarnCalcMillCrushRate->setText(whole(mill.crushRate));
    ui.zarnCalcMillBagasseReqd->setText(whole(mill.dailySteamBagasse));
    ui.zarnCalcMillProcessSugarOut->setText(whole(mill.dailySugar));
    ui.zarnCalcMillBagasseOut->setText(whole(mill.dailyBagasseOut));
    ui.zarnCalcMillHPSteamUsed->setText(whole(mill.dailyHPSteam));
}

ZARN_REGISTER_WINDOW(zarnCalcMillProcessForm)

} // namespace zarn
