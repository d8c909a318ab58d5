#include "processing/windows/zarnCalcMillProcessForm.h"
#include "base/numbers.h"

#include "base/sharedstate.h"
#include "base/windows/windowregistry.h"
#include "processing/calculation.h"

namespace zarn {

zarnCalcMillProcessForm::zarnCalcMillProcessForm() {
    ui.setupUi(this);
}

// Whole tonnes per day; the coal and LP-steam rows have no figures.
void zarnCalcMillProcessForm::load() {
    const SharedState &s = shared();
    const auto whole = [](double v) { return PlainDecimal(processing::wholePart(v)); };
    ui.zarnCalcMillType->setText(s.gCrushingMethod);
    ui.zarnCalcMillCrushRate->setText(whole(s.gCrushRate));
    ui.zarnCalcMillBagasseReqd->setText(whole(s.gDailySteamBagasse));
    ui.zarnCalcMillProcessSugarOut->setText(whole(s.gDailySugar));
    ui.zarnCalcMillBagasseOut->setText(whole(s.gDailyBagasseOut));
    ui.zarnCalcMillHPSteamUsed->setText(whole(s.gDailyHPSteam));
}

ZARN_REGISTER_WINDOW(zarnCalcMillProcessForm)

} // namespace zarn
