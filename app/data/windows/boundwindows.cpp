// The reference-data windows that are only a bound form (boundwindow.h): one
// entry each, registered under the window's name.
#include "base/windows/windowregistry.h"
#include "data/windows/boundwindow.h"
#include "ui_Harv.h"
#include "ui_ResCrushing.h"
#include "ui_ResEnergyConversionForm.h"
#include "ui_ResEnergyForm.h"
#include "ui_ResJob.h"
#include "ui_ResJuiceExtForm.h"
#include "ui_ResLoad.h"
#include "ui_ResTransForm.h"
#include "ui_ResUnlod.h"
#include "ui_resVarietyForm.h"

namespace zarn {

namespace {

using enum BoundAction;

const BoundWindowEntry kBoundWindows[] = {
    // "Harvest Database": harvest methods. "Edit" puts the focus on the first field.
    {.window = "Harv",
     .layout = layoutOf<Ui::Harv>,
     .table = "Harvest",
     .recordBar = "HarvRecordsData",
     .fields = {{"ModeType", "Method"},
                {"resHarvDayRate", "RateOfHarvest"},
                {"HFuelUse", "FuelUse"},
                {"HEquipLife", "LifeTime"},
                {"HPersonReq", "PersonnelRequirements"},
                {"HPerHour", "PersonnelHours"}},
     .buttons = {{"HarvAddButton", NewRecord},
                 {"HarvEditButton", ShowFirstField},
                 {"HarvDeleteButton", DeleteRecord},
                 {"HarvOKButton", OkSaving},
                 {"HarvCancelButton", Cancel}}},

    // "Crushing": milling and diffusion methods. The low-pressure steam cost
    // field is not bound.
    {.window = "ResCrushing",
     .layout = layoutOf<Ui::ResCrushing>,
     .table = "Crushing",
     .recordBar = "ResCrushRecordsData",
     .fields = {{"ResCrushMethod", "Method"},
                {"ResCrushProcessRate", "ProcessRate"},
                {"ResCrushElecRate", "ElectricityUsageRate"},
                {"ResCrushElecCost", "ElectricityUseCost"},
                {"ResCrushElecCurrency", "ElectricityUsageCurrency"},
                {"ResCrushHPSRate", "HighPressureSteamRate"},
                {"ResCrushHPSCost", "HighPressureSteamCost"},
                {"ResCrushHPSCurrency", "HighPressureSteamCurrency"},
                {"ResCrushLPSRate", "LowPressureSteamRate"},
                {"ResCrushLPSCurrency", "LowPressureSteamCurrency"}},
     .buttons = {{"ResCrushOKButton", Close}, {"ResCrushCancelButton", Cancel}}},

    // "Resource Energy Conversion": the catalogue of energy conversion units.
    {.window = "ResEnergyConversionForm",
     .layout = layoutOf<Ui::ResEnergyConversionForm>,
     .table = "EnergyConversion",
     .recordBar = "ResECRecordsData",
     .fields = {{"ResECDescription", "Description"},
                {"ResECEngType", "EnergyTypes"},
                {"ResECEngFuelMix", "FuelMix"},
                {"ResECEngMaxRate", "EnergyInputMaxRate"},
                {"ResECInput1", "EnergyInput1"},
                {"ResECInput1Rate", "EnergyInput1Rate"},
                {"ResECInput1Units", "EnergyInput1Units"},
                {"ResECInput1Cost", "EnergyInput1Cost"},
                {"ResECInput1CostUnits", "EnergyInput1CostUnits"},
                {"ResECOutput1", "EnergyOutput1"},
                {"ResECOutput1Rate", "EnergyOutput1Rate"},
                {"ResECOutput1Units", "EnergyOutput1Units"},
                {"ResECOutput1Cost", "EnergyOutput1Cost"},
                {"ResECOutput1CostUnits", "EnergyOutput1CostUnits"},
                {"ResECEfficiency1", "Efficiency1"},
                {"ResECInput2", "EnergyInput2"},
                {"ResECInput2Rate", "EnergyInput2Rate"},
                {"ResECInput2Units", "EnergyInput2Units"},
                {"ResECInput2Cost", "EnergyInput2Cost"},
                {"ResECInput2CostUnits", "EnergyInput2CostUnits"},
                {"ResECOutput2", "EnergyOutput2"},
                {"ResECOutput2Rate", "EnergyOutput2Rate"},
                {"ResECOutput2Units", "EnergyOutput2Units"},
                {"ResECOutput2Cost", "EnergyOutput2Cost"},
                {"ResECOutput2CostUnits", "EnergyOutput2CostUnits"},
                {"ResECEfficiency2", "Efficiency2"},
                {"ResECInput3", "EnergyInput3"},
                {"ResECInput3Rate", "EnergyInput3Rate"},
                {"ResECInput3Units", "EnergyInput3Units"},
                {"ResECInput3Cost", "EnergyInput3Cost"},
                {"ResECInput3CostUnits", "EnergyInput3CostUnits"},
                {"ResECOutput3", "EnergyOutput3"},
                {"ResECOutput3Rate", "EnergyOutput3Rate"},
                {"ResECOutput3Units", "EnergyOutput3Units"},
                {"ResECOutput3Cost", "EnergyOutput3Cost"},
                {"ResECOutput3CostUnits", "EnergyOutput3CostUnits"},
                {"ResECEfficiency3", "Efficiency3"},
                {"ResECEngCapitalCost", "CapitalCost"},
                {"ResECEngCapitalCostCurrency", "CapitalCostCurrency"},
                {"ResECEngMaintCost", "MaintenanceCost"},
                {"ResECEngMaintCostUnits", "MaintenanceCostUnits"},
                {"ResECEngMaintRate", "MaintenanceCostRate"}},
     .buttons = {{"ResECNewButton", NewRecord},
                 {"ResECOKButton", OkSaving},
                 {"ResECCancelButton", Cancel}}},

    // "Energy Management": fuels and energy carriers.
    {.window = "ResEnergyForm",
     .layout = layoutOf<Ui::ResEnergyForm>,
     .table = "Energy",
     .recordBar = "ResEnergyRecordsData",
     .fields = {{"ResEnergyType", "Description"},
                {"ResEnUnit", "EnergyUnit"},
                {"ResEnCurAmt", "Cost"},
                {"ResEnergyCurType", "Currency"},
                {"ResEnDensitytxt", "Density"},
                {"Text2", "Moisture"},
                {"ResEnC", "CompCarbon"},
                {"ResEnH", "CompHydrogen"},
                {"ResEnN", "CompNitrogen"},
                {"ResEnO", "CompOxygen"},
                {"ResEnS", "CompSulphur"}},
     .buttons = {{"ResEnergyNewButton", NewRecord},
                 {"ResEnergyDeleteButton", DeleteRecord},
                 {"ResEnergyOKButton", OkSaving},
                 {"ResEnergyCancelButton", Cancel}}},

    // "Occupation Management": occupations and labour rates.
    {.window = "ResJob",
     .layout = layoutOf<Ui::ResJob>,
     .table = "Occupation",
     .recordBar = "ResJobRecordsData",
     .fields = {{"ResJobDescription", "Description"},
                {"ResJobRef", "Reference"},
                {"ResJobSkillName", "SkillName"},
                {"ResJobSkillLevel", "SkillRate"},
                {"ResJobLabourCostRate", "LabourCostRate"},
                {"ResJobLabourCostCurr", "LabourCostCurrency"},
                {"ResJobLabourCostRateUnit", "LabourCostRateUnit"}},
     .buttons = {{"ResJobNewButton", NewRecord},
                 {"ResJobDeleteButton", DeleteRecord},
                 {"ResJobOKButton", OkSaving},
                 {"ResJobCancelButton", Cancel}}},

    // "Juice Extraction Module": no fields; "OK" and "Cancel" close it.
    {.window = "ResJuiceExtForm",
     .layout = layoutOf<Ui::ResJuiceExtForm>,
     .buttons = {{"ResJuiceExtOKButton", Close}, {"ResJuiceExtCancelButton", Close}}},

    // "Loading Management ": loading methods.
    {.window = "ResLoad",
     .layout = layoutOf<Ui::ResLoad>,
     .table = "Load",
     .recordBar = "ResLoadRecordsData",
     .fields = {{"ResLoadDescript", "Description"},
                {"ResLoadPerson", "PersonnelRequired"},
                {"ResLoadSkill", "SkillLevel"},
                {"ResLoadFuel", "FuelUse"},
                {"ResLoadLife", "LifeTime"}},
     .buttons = {{"ResLoadNewButton", NewRecord},
                 {"ResLoadSaveButton", SaveRecord},
                 {"ResLoadDeleteButton", DeleteRecord},
                 {"ResLoadOKButton", Close},
                 {"ResLoadCancelButton", Cancel},
                 {"ResLoadExitButton", Close}}},

    // "Transport": transport methods.
    {.window = "ResTransForm",
     .layout = layoutOf<Ui::ResTransForm>,
     .table = "Transport",
     .recordBar = "ResTransRecordsData",
     .fields = {{"ResTransport", "Description"},
                {"ResTranCost", "Cost"},
                {"ResTran", "Currency"},
                {"Text1", "FuelUse"},
                {"ResTranLifeTime", "LifeTime"}},
     .buttons = {{"ResTransNewButton", NewRecord},
                 {"ResTransOKButton", OkSaving},
                 {"ResTransCancelButton", Cancel}}},

    // "Unloading Management ": unloading methods; the loading window's layout,
    // field names included.
    {.window = "ResUnlod",
     .layout = layoutOf<Ui::ResUnlod>,
     .table = "Unload",
     .recordBar = "ResUnlodRecordsData",
     .fields = {{"ResLoadDescript", "Description"},
                {"ResLoadPerson", "PersonnelRequired"},
                {"ResLoadSkill", "SkillLevel"},
                {"ResLoadFuel", "FuelUse"},
                {"ResLoadLife", "LifeTime"}},
     .buttons = {{"ResUnlodNewButton", NewRecord},
                 {"ResUnlodDeleteButton", DeleteRecord},
                 {"ResUnlodOKButton", OkSaving},
                 {"ResUnlodCancelButton", Cancel}}},

    // "Variety Resource": sorghum varieties. The two correction factors "One"
    // and "Two" are not bound.
    {.window = "resVarietyForm",
     .layout = layoutOf<Ui::resVarietyForm>,
     .table = "Variety",
     .recordBar = "ResVarRecordsData",
     .fields = {{"ResVarietyRecordData", "VarietyName"},
                {"ResVarietyNumber", "VarietyNumber"},
                {"ResVarSugar", "SugarPercent"},
                {"ResVarFibre", "FibrePercent"},
                {"ResVarMoisture", "MoisturePercent"},
                {"ResVarPanicle", "PaniclePercent"},
                {"ResVarRoots", "RootsPercent"},
                {"ResVarAttached", "AttachedLeavesPercent"},
                {"ResVarDetached", "DetachedLeavesPercent"},
                {"ResVarSeedRate", "SeedRate"},
                {"ResVarSeedCost", "SeedCost"},
                {"ResVarNitrogen", "NitrogenRate"},
                {"ResVarPhosphorusRate", "PhosphorusRate"},
                {"ResVarPotassiumRate", "PotassiumRate"},
                {"ResVarPesticideRate", "PesticideRate"},
                {"ResVarWaterUseEff", "WaterUseEff"},
                {"ResVarWaterUseEffUnits", "WaterUseEffUnits"},
                {"ResVarEmergeToJuvenile", "DegDaysEmergeToJuvenile"},
                {"ResVarFloralToMaturity", "DegDaysFloraToMaturity"},
                {"ResVarSpeedOfDevelopment", "SpeedOfDevelopment"},
                {"ResVarOptimalPhotoperiod", "OptimalPotoperiod"}},
     .buttons = {{"zarnModCropOKButton", Close}, {"zarnModCropCancelButton", Cancel}}},
};

[[maybe_unused]] const bool registered = [] {
    for (const BoundWindowEntry &entry : kBoundWindows)
        WindowRegistry::registerWindow(QString::fromLatin1(entry.window),
                                       [&entry] { return new BoundWindow(entry); });
    return true;
}();

} // namespace

std::span<const BoundWindowEntry> boundWindows() {
    return kBoundWindows;
}

} // namespace zarn
