// Values one window hands to another go through the notifier: an open
// receiving window shows what is handed over in its own controls; a window that
// is not open is never created for it and shows the value when it opens.
#include "calc_fixture.h"

#include "base/notifier.h"
#include "base/windows/widgets3d.h"
#include "processing/calculationvalues.h"

#include <QListWidget>
#include <QPushButton>
#include <functional>

using namespace zarn;
using namespace zarn::test;

namespace {

// What the cost-accounting window's "OK" does: the totals of the current
// calculation to their owner, confirmed.
void confirmTotals(double energy, double labour) {
    processing::CalculationValues &values = processing::calculationValues();
    values.updateCostTotals([&](processing::CostTotalFigures &t) {
        t.energy = energy;
        t.labour = labour;
        t.calculation = shared().gCalculationsStored;
    });
    values.confirmCostTotals();
}

// What a receiving window shows, as one text.
using Shown = std::function<QString(QWidget *)>;

std::string str(const QString &s) {
    return s.toStdString();
}

Shown textOf(const char *control) {
    return [control](QWidget *w) {
        if (auto *f = w->findChild<QLineEdit *>(control))
            return f->text();
        if (auto *l = w->findChild<QLabel *>(control))
            return l->text();
        return QStringLiteral("<no %1>").arg(control);
    };
}

Shown checkedOf(const char *control) {
    return [control](QWidget *w) {
        auto *b = w->findChild<QAbstractButton *>(control);
        return b ? QString(b->isChecked() ? "checked" : "unchecked") : QStringLiteral("<none>");
    };
}

Shown defaultOf(const char *control) {
    return [control](QWidget *w) {
        auto *b = w->findChild<QPushButton *>(control);
        return b ? QString(b->isDefault() ? "default" : "not default") : QStringLiteral("<none>");
    };
}

// The main working window's option groups that show.
QString visibleGroups(QWidget *w) {
    QStringList shown;
    for (const char *frame : {"ZARNFrame", "ResourcesFrame", "CERESFrame"})
        if (w->findChild<QWidget *>(frame)->isVisible())
            shown << frame;
    return shown.join(u' ');
}

// The code of the experiment chosen in the experiment list.
QString currentExperiment(QWidget *w) {
    const QListWidgetItem *item = w->findChild<QListWidget *>("CeresInSGEXPList")->currentItem();
    return item ? item->text().left(8) : QStringLiteral("<none>");
}

template <class T> void setOn(QWidget *w, const char *control, const std::function<void(T *)> &f) {
    auto *c = w->findChild<T *>(control);
    ASSERT_NE(c, nullptr) << control;
    f(c);
}

struct HandOver {
    const char *what;
    const char *window; // the receiving window
    // Puts the open receiver in a state the hand-over changes (may be empty).
    std::function<void(QWidget *)> before;
    std::function<void()> emitIt;
    Shown shown;
    QString expected;
    // The sender's change of the shared state, for a receiver that shows the
    // value from it when it opens (empty: the receiver reads files instead).
    std::function<void()> setShared;
};

class HandOvers : public CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        writeOut1("1150");
    }

    static std::vector<HandOver> cases() {
        Notifier &n = notifier();
        return {
            {"crop-model directory",
             "zarnDefmMoreForm",
             {},
             [&n] { emit n.cropModelDirectoryChosen("/elsewhere/WINCERES/"); },
             textOf("zarnDefCERESPath"),
             "/elsewhere/WINCERES/",
             [] { shared().gCeresPath = "/elsewhere/WINCERES/"; }},
            {"program directory",
             "zarnDefmMoreForm",
             {},
             [&n] { emit n.systemDirectoryChosen("/elsewhere/"); },
             textOf("zarnDefPathDisplay"),
             "/elsewhere/",
             [] { shared().gSystemPath = "/elsewhere/"; }},
            {"site for the setup",
             "ZarnSetupSystemForm",
             {},
             [&n] { emit n.siteChosenForSetup("Dunmore Ridge"); },
             textOf("ZarnSetupSystemLocation"),
             "Dunmore Ridge",
             [] { shared().gSite = "Dunmore Ridge"; }},
            {"irrigation option",
             "CERESInCropManageForm",
             {},
             [&n] { emit n.irrigationOptionChosen(4); },
             textOf("CERESInCMIrrigationPanel"),
             "No Stress",
             {}},
            {"nitrogen option",
             "CERESInCropManageForm",
             {},
             [&n] { emit n.nitrogenOptionChosen(1); },
             textOf("CERESInCMFertilisePanel"),
             "User Defined",
             {}},
            {"sowing",
             "CERESInCropManageForm",
             {},
             [&n] { emit n.sowingChosen(7.5, 60, 4); },
             textOf("CERESInCMDensityPanel"),
             "7.5",
             {}},
            {"soil",
             "CERESInCropManageForm",
             {},
             [&n] { emit n.soilChosen("12", "Loamy sand"); },
             textOf("CERESInCMSoilNamePanel"),
             "Loamy sand",
             {}},
            {"variety",
             "CERESInCropManageForm",
             {},
             [&n] { emit n.varietyChosen("5", "Tall Sweet"); },
             textOf("CERESInCMVarietyNamePanel"),
             "Tall Sweet",
             {}},
            {"experiments changed",
             "CeresInSGEXPForm",
             [](QWidget *w) {
                 setOn<QListWidget>(w, "CeresInSGEXPList", [](auto *l) { l->setCurrentRow(0); });
             },
             [&n] { emit n.experimentsChanged("dadn9601"); },
             currentExperiment,
             "dadn9601",
             {}},
            {"combustion configured",
             "zarnModProcessEnergyForm",
             {},
             [&n] { emit n.combustionConfigured(10, 25); },
             textOf("zarnModPECombustionTotal"),
             "25",
             {}},
            {"gasifier configured",
             "zarnModProcessEnergyForm",
             {},
             [&n] { emit n.gasifierConfigured(8, 12, 3); },
             textOf("zarnModPEGasificationTotal"),
             "15",
             {}},
            {"land preparation cost",
             "ResCropManagementForm",
             {},
             [&n] { emit n.landCostChosen("Land Preparation", 41.25, "41.25"); },
             textOf("LandPrepPnl"),
             "41.25",
             {}},
            {"process cost totals",
             "zarnCalculationForm",
             {},
             [] { confirmTotals(1234.5, 678); },
             textOf("zarnCalcEnergy"),
             "$  1234.5",
             {}},
            {"process cost totals, labour",
             "zarnCalculationForm",
             {},
             [] { confirmTotals(1234.5, 678); },
             textOf("zarnCalcManpowerCost"),
             "$  678",
             {}},
            {"processing modules closed",
             "ZARNMainProcessingMenuForm",
             [](QWidget *w) {
                 setOn<OptionButton3D>(w, "ZarnProcessModButton",
                                       [](auto *b) { b->setChecked(true); });
             },
             [&n] { emit n.processModulesClosed(); },
             checkedOf("ZarnProcessModButton"),
             "unchecked",
             {}},
            {"crop-model hub closed",
             "ZARNMainProcessingMenuForm",
             [](QWidget *w) {
                 setOn<OptionButton3D>(w, "CPMCERESButton", [](auto *b) { b->setChecked(true); });
             },
             [&n] { emit n.cropModelHubClosed(); },
             checkedOf("CPMCERESButton"),
             "unchecked",
             {}},
            {"crop-model run needed",
             "ZARNMainProcessingMenuForm",
             [](QWidget *w) {
                 setOn<QAbstractButton>(w, "ZARNButton", [](auto *b) { b->click(); });
             },
             [&n] { emit n.cropModelRunNeeded(); },
             visibleGroups,
             "CERESFrame",
             {}},
            {"run result confirmed",
             "CPMCERESForm",
             [](QWidget *w) {
                 setOn<QPushButton>(w, "CERESRunBtn", [](auto *b) { b->setDefault(true); });
             },
             [&n] { emit n.runResultConfirmed(); },
             defaultOf("CERESRunBtn"),
             "not default",
             {}},
        };
    }
};

TEST_F(HandOvers, AnOpenWindowShowsWhatIsHandedOver) {
    for (const HandOver &c : cases()) {
        SCOPED_TRACE(c.what);
        QWidget *w = open(c.window);
        ASSERT_NE(w, nullptr);
        if (c.before)
            c.before(w);
        ASSERT_NE(str(c.shown(w)), str(c.expected)) << "the case would prove nothing";
        c.emitIt();
        flush();
        EXPECT_EQ(str(c.shown(w)), str(c.expected));
        WindowRegistry::closeAll();
        flush();
        processing::calculationValues().reset(); // each case hands over anew
    }
}

// Creating a window runs its load (questions, file reads): a hand-over never
// does that. The window shows the value from the shared state when it opens.
TEST_F(HandOvers, AClosedWindowIsNotCreatedAndShowsTheValueWhenOpened) {
    for (const HandOver &c : cases()) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(WindowRegistry::find(c.window), nullptr);
        c.emitIt();
        flush();
        EXPECT_EQ(WindowRegistry::find(c.window), nullptr);
        if (!c.setShared)
            continue;
        c.setShared();
        QWidget *w = open(c.window);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(str(c.shown(w)), str(c.expected));
        WindowRegistry::closeAll();
        flush();
        resetSharedState();
        processing::calculationValues().reset();
        setProgramDirectory(bundle->path());
        loadStartupDefaults(bundle->path(), 2026);
    }
}

// The season economics prices the land typed in the open calculation window,
// read from the owner of the calculation's values; with that window closed,
// the default land's area.
TEST_F(HandOvers, SeasonEconomicsTakesTheLandOfTheOpenCalculation) {
    open("zarnCalculationForm");
    auto *land = control<QLineEdit>("zarnCalculationForm", "zarnCalcLandUsed");
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(land->text(), "73");
    EXPECT_EQ(processing::calculationValues().calculationLand(), 73);
    land->setText("12.5");
    flush();
    EXPECT_EQ(processing::calculationValues().calculationLand(), 12.5);
    open("zarnSeasonEconomicsForm");
    EXPECT_EQ(text("zarnSeasonEconomicsForm", "zarnSeasonEconomicsArea"), "12.5");

    WindowRegistry::closeAll();
    flush();
    open("zarnSeasonEconomicsForm");
    EXPECT_EQ(text("zarnSeasonEconomicsForm", "zarnSeasonEconomicsArea"), "73");
}

// The sowing window starts from the crop-management window's sowing while that
// window is open (including a sowing chosen there and not yet written), else
// from the crop-management file.
TEST_F(HandOvers, SowingWindowStartsFromTheOpenCropManagement) {
    const auto density = [] {
        return text("CERESInCMPlantDensitiesForm", "CERESInCMPlantDensitiesDensityEdit");
    };
    open("CERESInCMPlantDensitiesForm");
    const QString fromFile = density();
    ASSERT_NE(fromFile, "7.5");
    WindowRegistry::closeAll();
    flush();

    open("CERESInCropManageForm");
    EXPECT_EQ(text("CERESInCropManageForm", "CERESInCMDensityPanel"), fromFile);
    emit notifier().sowingChosen(7.5, 60, 4);
    open("CERESInCMPlantDensitiesForm");
    EXPECT_EQ(density(), "7.5");
    EXPECT_EQ(text("CERESInCMPlantDensitiesForm", "CERESInCMPlantDensitiesSpacingEdit"), "60");

    WindowRegistry::closeAll();
    flush();
    open("CERESInCMPlantDensitiesForm");
    EXPECT_EQ(density(), fromFile);
}

} // namespace
