#pragma once
// The values one window hands to another, as signals.
//
// A window that produces a value emits it here; a window that shows it
// connects in its constructor and updates its own controls. A window that is
// not open is not connected and so is not created for a hand-over: it reads the
// value (from the shared state, or from the last value kept here) when it
// loads. No window reaches into another window's controls.
//
// One instance for the life of the process, reached by notifier(). Signals are
// emitted and received on the user-interface thread (direct connections).
//
// QtCore only: the GUI-free code may emit too.

#include <QList>
#include <QObject>
#include <QString>

namespace zarn {

class Notifier : public QObject {
    Q_OBJECT
public:
    Notifier();

    // Sowing as the crop-management window holds it (plants per m2, row
    // spacing and planting depth in cm). Current only while that window is open.
    struct Sowing {
        double density = 0;
        double spacing = 0;
        double depth = 0;
    };
    Sowing cropManagementSowing() const { return m_sowing; }

    // The runs ticked in the run-history window, newest first. Current only
    // while that window is open.
    const QList<int> &tickedRuns() const { return m_tickedRuns; }

signals:
    // --- setup and defaults ---
    // A site was chosen in the site list for the setup window.
    void siteChosenForSetup(const QString &site);
    // The program directory was chosen (the new gSystemPath).
    void systemDirectoryChosen(const QString &directory);
    // The crop-model directory was chosen (the new gCeresPath).
    void cropModelDirectoryChosen(const QString &directory);

    // --- the main working window's option groups ---
    // The processing-modules window was left with "OK".
    void processModulesClosed();
    // The crop-model hub was left with its exit button.
    void cropModelHubClosed();
    // A calculation found no crop-model yield: the user is to run the model.
    void cropModelRunNeeded();

    // --- crop model ---
    // A run ended and is kept in the run history.
    void runKept();
    // The user confirmed the result of a run ("OK" of the run-result window).
    void runResultConfirmed();
    // An irrigation option (1..4) was confirmed for the crop management.
    void irrigationOptionChosen(int option);
    // The nitrogen balance was written with this fertiliser option (0 or 1).
    void nitrogenOptionChosen(double option);
    // Sowing chosen for the crop management: plants per m2, row spacing (cm),
    // planting depth (cm).
    void sowingChosen(double density, double spacing, double depth);
    // A soil profile was written for the crop model: its number and name as shown.
    void soilChosen(const QString &number, const QString &name);
    // A variety was written for the crop model: its number and name as shown.
    void varietyChosen(const QString &number, const QString &name);
    // The crop-management window's sowing is now this (read or chosen).
    void cropManagementSowingChanged(double density, double spacing, double depth);
    // The runs ticked in the run-history window are now these.
    void runTicksChanged(const QList<int> &numbers);
    // The experiment directory changed; code is the experiment to select
    // (empty after a deletion).
    void experimentsChanged(const QString &code);

    // --- land costs and the calculation ---
    // A land cost per hectare ("Land Rent", "Land Preparation", "Crop
    // Management") was worked out; shown is its text as the cost window shows it.
    void landCostChosen(const QString &processName, double cost, const QString &shown);

    // --- conversion units ---
    // A combustion configuration was saved: bagasse burnt and steam raised (t/h).
    void combustionConfigured(double bagasse, double steam);
    // A gasifier configuration was saved: bagasse in, HP steam and electricity.
    void gasifierConfigured(double bagasse, double steam, double electricity);

private:
    Sowing m_sowing;
    QList<int> m_tickedRuns;
};

// The one notifier of the process.
Notifier &notifier();

} // namespace zarn
