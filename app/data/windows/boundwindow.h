#pragma once
// Reference-data windows that are nothing but a bound form: a layout, one
// table, a record bar, the controls tied to the table's fields and the common
// buttons. Such a window has no class of its own; it is one entry of the table
// in boundwindows.cpp, and BoundWindow builds it from that entry:
//
//     {.window = "ResLoad",
//      .layout = layoutOf<Ui::ResLoad>,
//      .table = "Load",
//      .recordBar = "ResLoadRecordsData",
//      .fields = {{"ResLoadDescript", "Description"}, {"ResLoadFuel", "FuelUse"}},
//      .buttons = {{"ResLoadNewButton", NewRecord}, {"ResLoadOKButton", OkSaving}}},
//
// The window is registered under `window` (its layout's top-level name) and
// behaves as a BoundForm with those bindings (see boundform.h). A window with
// a load step, a lookup or a write of its own stays a class deriving from
// BoundForm.
//
// Names in an entry that the layout does not have are reported, never a crash:
// a button or record bar on the program's error output (the window opens
// without it), a bound control as a message when the window loads (the window
// does not open), as for every BoundForm.
#include "data/windows/boundform.h"

#include <span>
#include <vector>

namespace zarn {

// What a button of a bound window does: the common actions of BoundForm.
enum class BoundAction {
    NewRecord,      // "New"/"Add": an empty new record, saved like any edit
    SaveRecord,     // "Save": stores the record shown
    DeleteRecord,   // "Delete": asks Yes/No, then deletes the record shown
    OkSaving,       // "OK" that saves the record shown, then closes
    Close,          // "OK" that only closes, "Exit": the close saves the edits
    Cancel,         // "Cancel": drops a new record never saved, then closes
    ShowFirstField, // "Edit": focus to the first bound field
};

// A button of the window, by name, and the action it stands for.
struct ButtonAction {
    const char *control;
    BoundAction action;
};

struct BoundWindowEntry {
    const char *window;                     // the layout's top-level name; the registry's name
    void (*layout)(QWidget *);              // layoutOf<Ui::Window>
    const char *table = nullptr;            // nullptr: a window without fields (buttons only)
    const char *recordBar = nullptr;        // the RecordBar's name, nullptr when there is none
    std::vector<FieldBinding> fields = {};  // the first gets the focus for a new record
    std::vector<ButtonAction> buttons = {}; // connected to the buttons' clicks
};

// Sets up the designed layout of the uic class `Form` on a window.
template <class Form> void layoutOf(QWidget *window) {
    Form form;
    form.setupUi(window);
}

class BoundWindow : public BoundForm {
    Q_OBJECT
public:
    // The entry is only read here; the window keeps nothing of it.
    explicit BoundWindow(const BoundWindowEntry &entry);
    void load() override;

private:
    void run(BoundAction action);

    bool m_hasTable;
};

// The bound windows declared in boundwindows.cpp, each registered with the
// WindowRegistry under its name.
std::span<const BoundWindowEntry> boundWindows();

} // namespace zarn
