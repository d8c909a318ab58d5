// platform_win32.cpp - the plug-ins' platform layer on Windows: string and
// DIALOG resources of the plug-in or its language library (LoadStringA,
// FindResourceA, DialogBoxParamA), modules and libraries (GetModuleFileNameA,
// LoadLibraryA with SetErrorMode, GetProcAddress, FreeLibrary), the win.ini
// profile (GetProfileStringA), message boxes (MessageBoxA), the Save dialog
// (GetSaveFileNameA), font measurement (GetTextMetricsA on the engine's device
// context), files (GetFileAttributesA, DeleteFileA) and lower-casing
// (CharLowerA).
//
// A host interface, when one is installed (the stand-in report engine and the
// tests install one), answers in place of the user: message boxes, the Save
// dialog and font widths go to its callbacks, and a dialog - still the real
// dialog of the resource, run by the Windows dialog manager with its real
// controls and procedure - is presented to run_dialog, which sets the
// controls and names the button pressed, until the procedure ends it.
#include "core/platform.h"
#include "core/platform_common.h"

// After platform.h: <windows.h> defines the message names as macros.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ux::platform {

namespace {

// The Windows calls measure buffers in int, so a size_t beyond INT_MAX is clamped rather than
// wrapped into a negative count.
int bufferSize(std::size_t size) {
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

// The handle comes back without a reference of its own (UNCHANGED_REFCOUNT), so callers never pair
// it with FreeLibrary; a null address, or one inside no module, gives null.
HMODULE moduleOf(const void *address) {
    HMODULE module = nullptr;
    if (address == nullptr || !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                      GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                  static_cast<LPCSTR>(address), &module))
        return nullptr;
    return module;
}

// An owner handle of the engine that is no window is not used: the box or
// dialog is then unowned rather than not shown at all.
HWND ownerWindow(void *owner) {
    HWND window = static_cast<HWND>(owner);
    return window != nullptr && IsWindow(window) ? window : nullptr;
}

} // namespace

// Looks `key` of `section` up in the profile (win.ini, or the registry keys
// Windows maps its sections to); true when found.
bool lookUpProfile(const char *section, const char *key, std::string &value) {
    if (section == nullptr || key == nullptr)
        return false;
    // The profile answers the default for a missing key; this one cannot be
    // a value, since a value never holds a control character.
    static const char kMissing[] = "\x01\x02";
    // GetProfileStringA reports a cut value by returning size - 1, so a length that leaves at
    // least one spare byte is whole; otherwise the buffer grows fourfold (1024, 4096, 16384,
    // 65536) and the last size is taken as it stands.
    std::vector<char> buffer(1024);
    for (;;) {
        DWORD length = GetProfileStringA(section, key, kMissing, buffer.data(),
                                         static_cast<DWORD>(buffer.size()));
        if (length + 1 < buffer.size() || buffer.size() >= 65536) {
            value.assign(buffer.data(), length);
            break;
        }
        buffer.resize(buffer.size() * 4);
    }
    // Only the default itself compares equal, so an existing key with an empty value still returns
    // true with an empty string.
    if (value == kMissing)
        return false;
    // A profile section that Windows keeps in the registry ([intl]) answers
    // the value as written: blanks and one pair of quotes go, as they do
    // for a value read from the file.
    const char *blanks = " \t";
    // Worked through: a value of  "C:\x"  (blanks around a quoted text) becomes C:\x; an all-blank
    // value becomes empty, and a lone quote or mismatched pair is kept.
    std::size_t first = value.find_first_not_of(blanks);
    std::size_t last = value.find_last_not_of(blanks);
    value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

// ---------------------------------------------------------------------------
// Resources

std::size_t loadString(const ResourceModule &module, std::uint32_t id, char *buffer,
                       std::size_t size) {
    // Without a buffer nothing can be written, not even the terminator, so this returns before
    // touching it.
    if (buffer == nullptr || size == 0)
        return 0;
    buffer[0] = '\0';
    // A size of one has room only for the terminator, which has already been written.
    if (module.handle == nullptr || size < 2)
        return 0;
    int length = LoadStringA(static_cast<HINSTANCE>(module.handle), id, buffer, bufferSize(size));
    // LoadStringA answers zero for a missing id; the buffer is emptied again so no partial text
    // survives.
    if (length <= 0) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<std::size_t>(length);
}

bool hasDialog(const ResourceModule &module, const char *name) {
    return module.handle != nullptr && name != nullptr && name[0] != '\0' &&
           FindResourceA(static_cast<HMODULE>(module.handle), name, RT_DIALOG) != nullptr;
}

// The resource tables are not needed on Windows: the plug-in's resources are those of the module
// that holds `anchor`.
ResourceModule ownResources(const UXResourceTables *, const void *anchor) {
    ResourceModule module;
    module.handle = moduleOf(anchor);
    return module;
}

// A loaded language library is itself the resource module, so its handle is used as it is.
bool languageResources(void *library, ResourceModule &module) {
    if (library == nullptr)
        return false;
    module.handle = library;
    return true;
}

// ---------------------------------------------------------------------------
// Modules and libraries

const char *const kLibrarySuffix = ".dll";

bool isPathSeparator(char c) {
    return c == '\\' || c == '/';
}

std::size_t moduleFilePath(const void *address, char *buffer, std::size_t size) {
    if (buffer == nullptr || size == 0)
        return 0;
    buffer[0] = '\0';
    HMODULE module = moduleOf(address);
    if (module == nullptr)
        return 0;
    // 32768 characters is the longest path Windows allows. A length equal to the buffer size means
    // the name was cut, and that is reported as failure rather than copied.
    std::vector<char> path(32768);
    DWORD length = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size())
        return 0;
    return copyWhole(std::string(path.data(), length), buffer, size);
}

void *loadLibrary(const char *path) {
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    // No box about a missing or broken library: the caller decides.
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryA(path);
    SetErrorMode(previous);
    return library;
}

void *findSymbol(void *library, const char *name) {
    if (library == nullptr || name == nullptr)
        return nullptr;
    // The FARPROC is cast to a data pointer; the caller casts it back to the right function type.
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void freeLibrary(void *library) {
    if (library != nullptr)
        FreeLibrary(static_cast<HMODULE>(library));
}

// ---------------------------------------------------------------------------
// Profile

std::size_t profilePath(char *buffer, std::size_t size) {
    if (buffer == nullptr || size == 0)
        return 0;
    buffer[0] = '\0';
    char directory[MAX_PATH + 1];
    // GetWindowsDirectoryA returns the needed size when the buffer is too small, so a length that
    // does not fit is refused rather than used.
    UINT length = GetWindowsDirectoryA(directory, sizeof directory);
    if (length == 0 || length >= sizeof directory)
        return 0;
    return copyWhole(std::string(directory, length) + "\\win.ini", buffer, size);
}

// ---------------------------------------------------------------------------
// Host interface

int messageBox(void *owner, const char *text, const char *caption, std::uint32_t type) {
    // Null texts become empty so that the host and MessageBoxA both get valid strings.
    text = text != nullptr ? text : "";
    caption = caption != nullptr ? caption : "";
    const UXHostInterface *host = hostInterface();
    int answer = 0;
    // With a host installed the real box is never shown, and the owner handle goes to the host
    // unchanged.
    if (host != nullptr && host->message_box != nullptr)
        answer = host->message_box(host->context, owner, text, caption, type);
    else
        answer = MessageBoxA(ownerWindow(owner), text, caption, type);
    // MessageBoxA answers zero on failure, and a host may answer zero or less; both count as
    // Cancel, so callers see one of the button ids.
    return answer <= 0 ? UXHOST_IDCANCEL : answer;
}

// ---------------------------------------------------------------------------
// Dialogs

namespace {

// Sent to a dialog to present it to the host interface.
constexpr UINT kPresent = WM_APP + 0x2A;
// This bounds a host that keeps pressing buttons the procedure never ends: the 65th presentation
// ends the dialog with Cancel.
constexpr int kMaxRounds = 64; // presentations of one dialog before it is given up
// Name of the window property that ties a dialog window to its DialogState.
const char kStateProperty[] = "UXDialogState";

// One control of a DIALOG resource, as the template describes it.
struct TemplateItem {
    int id = 0;
    int kind = UXHOST_CONTROL_LABEL;
    int x = 0, y = 0, cx = 0, cy = 0;
};

// A running dialog.
struct DialogState {
    // The fields up to `host` come from dialogBox; name, font, size and items come from the
    // template; rounds and ended change while the dialog runs. The state lives on dialogBox's
    // stack, so it is valid only while DialogBoxParamA runs.
    DialogProc procedure = nullptr;
    LParam param = 0;
    void *owner = nullptr;
    const UXHostInterface *host = nullptr;
    std::string name;
    std::string fontName;
    int pointSize = 0;
    int cx = 0, cy = 0;
    std::vector<TemplateItem> items;
    int rounds = 0;
    bool ended = false;
};

// The state handed from dialogBox to the first message of the new window; it is per thread,
// because dialogs run on the thread that opens them.
thread_local DialogState *gStarting = nullptr;

DialogState *stateOf(HWND window) {
    return window != nullptr ? static_cast<DialogState *>(GetPropA(window, kStateProperty))
                             : nullptr;
}

// Reads a DIALOG template (not the extended one, which windres writes only
// for DIALOGEX): the dialog's size and font, and every control's id, kind
// and place in dialog units.
class TemplateReader {
public:
    // `size` bounds every read, so a short resource makes read() fail rather than run past its
    // end.
    TemplateReader(const void *data, std::size_t size)
        : at_(static_cast<const unsigned char *>(data)), end_(at_ + size) {}

    bool read(DialogState &state) {
        DWORD style = 0;
        WORD count = 0;
        // The DLGTEMPLATE header: style, an extended style that is skipped, the control count,
        // then the place and size in dialog units.
        if (!dword(style) || !skip(4) || !word(count))
            return false;
        std::int16_t x, y, cx, cy;
        if (!shortValue(x) || !shortValue(y) || !shortValue(cx) || !shortValue(cy))
            return false;
        state.cx = cx;
        state.cy = cy;
        std::string ignored;
        // The menu and the window class are read and dropped; the caption is taken later from the
        // live window.
        if (!nameOrOrdinal(ignored) || !nameOrOrdinal(ignored) || !text(ignored))
            return false;
        // Only with DS_SETFONT does the header carry a point size and typeface; otherwise both
        // stay empty or zero.
        if ((style & DS_SETFONT) != 0) {
            WORD points = 0;
            if (!word(points) || !text(state.fontName))
                return false;
            state.pointSize = points;
        }
        for (WORD i = 0; i < count; ++i) {
            // Each DLGITEMTEMPLATE starts on a DWORD boundary; padding bytes are skipped, but
            // never past the end.
            align();
            DWORD itemStyle = 0;
            WORD id = 0;
            TemplateItem item;
            if (!dword(itemStyle) || !skip(4) || !shortValue(x) || !shortValue(y) ||
                !shortValue(cx) || !shortValue(cy) || !word(id))
                return false;
            // The WORD id is read as signed, so 0xFFFF, the id of labels, becomes -1, the same id
            // GetDlgItem and the host see.
            item.id = static_cast<std::int16_t>(id);
            item.x = x;
            item.y = y;
            item.cx = cx;
            item.cy = cy;
            WORD atom = 0;
            std::string className;
            if (!classOf(atom, className) || !nameOrOrdinal(ignored))
                return false;
            WORD extra = 0;
            // The creation data is skipped by its byte count; it describes nothing the host gets.
            if (!word(extra) || !skip(extra))
                return false;
            item.kind = kindOf(atom, className, itemStyle);
            state.items.push_back(item);
        }
        return true;
    }

private:
    static int kindOf(WORD atom, const std::string &className, DWORD style) {
        // 0x0080 and 0x0081 are the predefined atoms of the Button and Edit classes; a class given
        // by name is matched without regard to case.
        if (atom == 0x0081 || lstrcmpiA(className.c_str(), "Edit") == 0)
            return UXHOST_CONTROL_EDIT;
        if (atom == 0x0080 || lstrcmpiA(className.c_str(), "Button") == 0) {
            // Default push buttons are told apart from plain ones; owner-drawn and other button
            // styles fall through to the push button.
            switch (style & BS_TYPEMASK) {
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_3STATE:
            case BS_AUTO3STATE:
                return UXHOST_CONTROL_CHECKBOX;
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON:
                return UXHOST_CONTROL_RADIO;
            case BS_DEFPUSHBUTTON:
                return UXHOST_CONTROL_DEFPUSHBUTTON;
            case BS_GROUPBOX:
                return UXHOST_CONTROL_GROUPBOX;
            default:
                return UXHOST_CONTROL_PUSHBUTTON;
            }
        }
        // Any other class, such as a static or a list box, is presented as a label.
        return UXHOST_CONTROL_LABEL;
    }

    bool skip(std::size_t bytes) {
        if (static_cast<std::size_t>(end_ - at_) < bytes)
            return false;
        at_ += bytes;
        return true;
    }
    bool word(WORD &value) {
        if (end_ - at_ < 2)
            return false;
        // Template data is little-endian, so the bytes are combined explicitly instead of read
        // through an unaligned WORD pointer.
        value = static_cast<WORD>(at_[0] | at_[1] << 8);
        at_ += 2;
        return true;
    }
    bool shortValue(std::int16_t &value) {
        WORD raw = 0;
        if (!word(raw))
            return false;
        value = static_cast<std::int16_t>(raw);
        return true;
    }
    bool dword(DWORD &value) {
        WORD low = 0, high = 0;
        if (!word(low) || !word(high))
            return false;
        value = low | static_cast<DWORD>(high) << 16;
        return true;
    }
    // A NUL-terminated UTF-16 text, kept as ANSI.
    bool text(std::string &out) {
        std::wstring wide;
        for (WORD c = 0;;) {
            if (!word(c))
                return false;
            if (c == 0)
                break;
            wide += static_cast<wchar_t>(c);
        }
        out.clear();
        if (wide.empty())
            return true;
        // The first call only measures the ANSI length and the second converts into the string
        // sized for it; a text that converts to nothing leaves the string empty.
        int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
        out.resize(static_cast<std::size_t>(std::max(length, 0)));
        if (length > 0)
            WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), out.data(),
                                length, nullptr, nullptr);
        return true;
    }
    bool nameOrOrdinal(std::string &out) {
        WORD atom = 0;
        return classOf(atom, out);
    }
    bool classOf(WORD &atom, std::string &name) {
        if (end_ - at_ < 2)
            return false;
        WORD first = static_cast<WORD>(at_[0] | at_[1] << 8);
        // A leading 0xFFFF marks an ordinal (such as a class atom) instead of a text; the name is
        // then left empty.
        if (first == 0xFFFF) {
            at_ += 2;
            name.clear();
            return word(atom);
        }
        atom = 0;
        return text(name);
    }
    void align() {
        while ((reinterpret_cast<std::uintptr_t>(at_) & 3) != 0 && at_ < end_)
            ++at_;
    }

    const unsigned char *at_;
    const unsigned char *end_;
};

// False for a missing or unreadable resource and for a template read() refuses, so dialogBox never
// runs a dialog it could not describe.
bool readTemplate(HMODULE module, const char *name, DialogState &state) {
    HRSRC resource = FindResourceA(module, name, RT_DIALOG);
    HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
    const void *data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr)
        return false;
    return TemplateReader(data, SizeofResource(module, resource)).read(state);
}

bool hasCheck(int kind) {
    return kind == UXHOST_CONTROL_CHECKBOX || kind == UXHOST_CONTROL_RADIO;
}

// The length may overestimate, so the string is cut to what GetWindowTextA actually copied.
std::string windowText(HWND window) {
    int length = GetWindowTextLengthA(window);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    int copied = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

// Marking the state first lets present() and its caller see that the procedure, or this layer, has
// closed the dialog.
void end(HWND dialog, DialogState *state, std::intptr_t result) {
    if (state != nullptr)
        state->ended = true;
    EndDialog(dialog, result);
}

// Presents the dialog, as its controls stand, to the host; applies the check
// states and typed texts it answers and sends the pressed button to the
// procedure. A Cancel the procedure does not end closes the dialog; any other
// button the procedure does not end presents it again.
void present(HWND dialog, DialogState &state) {
    if (state.ended)
        return;
    // Counting before anything else makes every presentation count, the repeated ones included.
    if (++state.rounds > kMaxRounds) {
        end(dialog, &state, UXHOST_IDCANCEL);
        return;
    }
    // The controls in the template's order, which is the order Windows
    // created them in (labels share the id -1, so ids alone do not do).
    std::vector<HWND> windows;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        windows.push_back(child);
    // If the child windows do not match the template one for one, they are found by id instead,
    // which leaves all labels on the first control with id -1.
    if (windows.size() != state.items.size()) {
        windows.clear();
        for (const TemplateItem &item : state.items)
            windows.push_back(GetDlgItem(dialog, item.id));
    }
    std::vector<UXHostControl> controls(state.items.size());
    std::vector<std::vector<char>> buffers(state.items.size());
    std::vector<std::uint32_t> limits(state.items.size(), 0);
    for (std::size_t i = 0; i < state.items.size(); ++i) {
        const TemplateItem &item = state.items[i];
        HWND window = windows[i];
        std::string text = window != nullptr ? windowText(window) : std::string();
        std::size_t room = text.size();
        // An edit's buffer is made big enough for the host to type up to the control's limit,
        // capped at 65535: text "abc" with a limit of 30000 gets a 30001-byte buffer.
        if (item.kind == UXHOST_CONTROL_EDIT && window != nullptr) {
            limits[i] = static_cast<std::uint32_t>(SendMessageA(window, EM_GETLIMITTEXT, 0, 0));
            room = std::max<std::size_t>(room, std::min<std::uint32_t>(limits[i], 65535));
        }
        buffers[i].assign(room + 1, '\0');
        std::memcpy(buffers[i].data(), text.data(), text.size());
        std::int32_t checked =
            hasCheck(item.kind) && window != nullptr
                ? static_cast<std::int32_t>(SendMessageA(window, BM_GETCHECK, 0, 0))
                : 0;
        controls[i] = UXHostControl{
            item.id,  item.kind,         item.x,
            item.y,   item.cx,           item.cy,
            checked,  buffers[i].data(), static_cast<std::uint32_t>(buffers[i].size()),
            limits[i]};
    }
    std::string caption = windowText(dialog);
    UXHostDialog presented{sizeof(UXHostDialog),
                           state.name.c_str(),
                           caption.c_str(),
                           state.fontName.c_str(),
                           state.pointSize,
                           state.cx,
                           state.cy,
                           static_cast<std::uint32_t>(controls.size()),
                           controls.data()};
    // The call blocks inside the procedure's message handling; the control records point into
    // `buffers`, which stay alive until the answers are read back.
    int button = state.host->run_dialog(state.host->context, state.owner, &presented);
    if (button <= 0)
        button = UXHOST_IDCANCEL;
    for (std::size_t i = 0; i < state.items.size(); ++i) {
        const TemplateItem &item = state.items[i];
        if (hasCheck(item.kind)) {
            // Check states outside unchecked, checked and indeterminate (0 to 2) are clamped
            // before they reach the button.
            std::int32_t checked = std::clamp<std::int32_t>(controls[i].checked, 0, 2);
            if (windows[i] != nullptr)
                SendMessageA(windows[i], BM_SETCHECK, static_cast<WPARAM>(checked), 0);
        } else if (item.kind == UXHOST_CONTROL_EDIT) {
            // The last byte is forced to the terminator so a host that filled the whole buffer
            // cannot make the read run past it.
            buffers[i].back() = '\0';
            std::string typed(buffers[i].data());
            HWND window = windows[i];
            // Only a changed text is written back, so an unchanged edit gets no EN_CHANGE. Text
            // longer than the control's limit is cut to it.
            if (window != nullptr && typed != windowText(window)) {
                if (typed.size() > limits[i])
                    typed.resize(limits[i]);
                SetWindowTextA(window, typed.c_str());
            }
        }
    }
    // The click reaches the procedure as it would from a real button; the handle is null when the
    // id names no control.
    HWND pressed = GetDlgItem(dialog, button);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(pressed));
    if (state.ended)
        return;
    // Cancel closes the dialog even when the procedure ignores it. Any other button is presented
    // again through a posted message, so the presentation happens after this handler has returned.
    if (button == UXHOST_IDCANCEL)
        end(dialog, &state, UXHOST_IDCANCEL);
    else
        PostMessageA(dialog, kPresent, 0, 0);
}

INT_PTR CALLBACK runDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    DialogState *state = stateOf(dialog);
    // The dialog manager sends messages such as WM_SETFONT before WM_INITDIALOG, so the first
    // message of the new window claims the state and stores it as a property for all later ones.
    if (state == nullptr && gStarting != nullptr) {
        state = gStarting;
        gStarting = nullptr;
        SetPropA(dialog, kStateProperty, state);
    }
    // Windows not started by dialogBox get FALSE and the default dialog handling.
    if (state == nullptr)
        return FALSE;
    if (message == kPresent) {
        present(dialog, *state);
        return TRUE;
    }
    // The property goes before the window does; the procedure still gets this last message.
    if (message == WM_NCDESTROY)
        RemovePropA(dialog, kStateProperty);
    if (message == WM_INITDIALOG) {
        // DialogBoxParamA was given 0, so the caller's parameter is put in here, where the
        // procedure expects it.
        lparam = state->param;
        // Posted rather than presented at once, so the procedure finishes WM_INITDIALOG before the
        // host sees the controls.
        if (state->host != nullptr)
            PostMessageA(dialog, kPresent, 0, 0);
    }
    return state->procedure(reinterpret_cast<Hwnd>(dialog), message, wparam, lparam);
}

} // namespace

std::intptr_t dialogBox(const ResourceModule &module, const char *name, void *owner,
                        DialogProc procedure, LParam param) {
    // -1 is also DialogBoxParamA's own failure answer, so callers handle one failure value.
    if (!hasDialog(module, name) || procedure == nullptr)
        return -1;
    DialogState state;
    state.procedure = procedure;
    state.param = param;
    state.owner = owner;
    state.name = name;
    const UXHostInterface *host = hostInterface();
    if (host != nullptr && host->run_dialog != nullptr)
        state.host = host;
    if (!readTemplate(static_cast<HMODULE>(module.handle), name, state))
        return -1;
    // The previous value is kept and restored, so a dialog opened from inside another's procedure
    // does not lose the outer hand-over.
    DialogState *outer = gStarting;
    gStarting = &state;
    INT_PTR result = DialogBoxParamA(static_cast<HINSTANCE>(module.handle), name,
                                     ownerWindow(owner), &runDialog, 0);
    gStarting = outer;
    return result;
}

bool endDialog(Hwnd dialog, std::intptr_t result) {
    HWND window = reinterpret_cast<HWND>(dialog);
    DialogState *state = stateOf(window);
    // Dialogs this layer did not start are left alone.
    if (state == nullptr)
        return false; // not a running dialog of this layer
    end(window, state, result);
    return true;
}

Hwnd getDlgItem(Hwnd dialog, int id) {
    return reinterpret_cast<Hwnd>(GetDlgItem(reinterpret_cast<HWND>(dialog), id));
}

std::intptr_t sendMessage(Hwnd window, std::uint32_t message, WParam wparam, LParam lparam) {
    HWND handle = reinterpret_cast<HWND>(window);
    // Stale or null handles answer 0 without reaching SendMessageA.
    if (handle == nullptr || !IsWindow(handle))
        return 0;
    return SendMessageA(handle, message, wparam, lparam);
}

bool checkDlgButton(Hwnd dialog, int id, unsigned state) {
    // Check states above 2 become 2, indeterminate.
    return CheckDlgButton(reinterpret_cast<HWND>(dialog), id, std::min(state, 2u)) != 0;
}

unsigned isDlgButtonChecked(Hwnd dialog, int id) {
    return IsDlgButtonChecked(reinterpret_cast<HWND>(dialog), id);
}

bool setDlgItemText(Hwnd dialog, int id, const char *text) {
    return SetDlgItemTextA(reinterpret_cast<HWND>(dialog), id, text != nullptr ? text : "") != 0;
}

std::size_t getDlgItemText(Hwnd dialog, int id, char *buffer, std::size_t size) {
    if (buffer == nullptr || size == 0)
        return 0;
    buffer[0] = '\0';
    // The answer is the number of characters copied, without the terminator; a missing control
    // leaves the buffer empty.
    UINT length = GetDlgItemTextA(reinterpret_cast<HWND>(dialog), id, buffer, bufferSize(size));
    return length;
}

namespace {

// The window words this layer knows: GWL_USERDATA of any window, DWL_USER
// and DWL_MSGRESULT of a dialog.
bool knownWord(HWND window, int index) {
    // Calls on any other index, or on a window that is gone, answer 0 and change nothing.
    if (window == nullptr || !IsWindow(window))
        return false;
    if (index == GWL_USERDATA)
        return true;
    // The dialog words are only accepted on dialogs this layer runs, found by their state
    // property.
    return (index == DWL_USER || index == DWL_MSGRESULT) && stateOf(window) != nullptr;
}

} // namespace

std::intptr_t setWindowLong(Hwnd window, int index, std::intptr_t value) {
    HWND handle = reinterpret_cast<HWND>(window);
    if (!knownWord(handle, index))
        return 0;
    return SetWindowLongA(handle, index, static_cast<LONG>(value));
}

std::intptr_t getWindowLong(Hwnd window, int index) {
    HWND handle = reinterpret_cast<HWND>(window);
    if (!knownWord(handle, index))
        return 0;
    return GetWindowLongA(handle, index);
}

// ---------------------------------------------------------------------------
// Save dialog and fonts

bool saveFileDialog(UXHostSaveFile &request) {
    // The size is filled in first, so a host sees the record's size even when the request is
    // refused.
    request.size = sizeof(UXHostSaveFile);
    if (request.file == nullptr || request.file_capacity == 0)
        return false;
    const UXHostInterface *host = hostInterface();
    bool chosen = false;
    if (host != nullptr && host->save_file != nullptr) {
        chosen = host->save_file(host->context, &request) != 0;
    } else {
        OPENFILENAMEA dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = ownerWindow(request.owner);
        dialog.lpstrFilter = request.filter;
        dialog.nFilterIndex = request.filter_index;
        dialog.lpstrFile = request.file;
        dialog.nMaxFile = request.file_capacity;
        dialog.lpstrFileTitle = request.file_title;
        // Without a title buffer its capacity is given as zero.
        dialog.nMaxFileTitle = request.file_title != nullptr ? request.file_title_capacity : 0;
        dialog.lpstrInitialDir = request.initial_dir;
        dialog.lpstrTitle = request.title;
        // OFN_EXPLORER is always added to the caller's flags, so the Explorer-style dialog is
        // shown.
        dialog.Flags = request.flags | OFN_EXPLORER;
        dialog.lpstrDefExt = request.default_ext;
        chosen = GetSaveFileNameA(&dialog) != 0;
    }
    if (!chosen)
        return false;
    // The chosen name must be terminated inside its buffer.
    if (std::memchr(request.file, '\0', request.file_capacity) == nullptr) {
        request.file[request.file_capacity - 1] = '\0';
        return false;
    }
    // The title is terminated at its last byte whatever the dialog wrote.
    if (request.file_title != nullptr && request.file_title_capacity != 0)
        request.file_title[request.file_title_capacity - 1] = '\0';
    return true;
}

bool averageCharWidth(void *dc, void *font, int &width) {
    const UXHostInterface *host = hostInterface();
    if (host != nullptr && host->average_char_width != nullptr) {
        std::int32_t measured = 0;
        // A host that fails or measures zero or less counts as no measurement, and `width` is left
        // untouched.
        if (host->average_char_width(host->context, dc, font, &measured) == 0 || measured <= 0)
            return false;
        width = measured;
        return true;
    }
    HDC context = static_cast<HDC>(dc);
    if (context == nullptr)
        return false;
    HGDIOBJ previous = nullptr;
    if (font != nullptr) {
        // The font is selected only for the measurement and the previous one put back afterwards;
        // a failed selection measures nothing.
        previous = SelectObject(context, static_cast<HGDIOBJ>(font));
        if (previous == nullptr || previous == HGDI_ERROR)
            return false;
    }
    TEXTMETRICA metrics{};
    BOOL measured = GetTextMetricsA(context, &metrics);
    if (previous != nullptr)
        SelectObject(context, previous);
    // As with the host, a failed or non-positive measure leaves `width` as it was.
    if (!measured || metrics.tmAveCharWidth <= 0)
        return false;
    width = metrics.tmAveCharWidth;
    return true;
}

// ---------------------------------------------------------------------------
// Files and texts

FileState fileState(const char *path) {
    if (path == nullptr || path[0] == '\0')
        return FileState::Missing;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        // Only a missing file or folder counts as Missing; any other failure, such as denied
        // access, is reported as ReadOnly.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileState::Missing
                                                                              : FileState::ReadOnly;
    }
    // A directory is reported as read-only, since no file can be written under its name.
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        return FileState::ReadOnly;
    return FileState::Writable;
}

bool deleteFile(const char *path) {
    return path != nullptr && DeleteFileA(path) != 0;
}

// Windows file names do not depend on case.
bool fileNamesIgnoreCase() {
    return true;
}

void lowerCase(char *text) {
    // The text is lowered in place, following the rules of the ANSI code page.
    if (text != nullptr && text[0] != '\0')
        CharLowerA(text);
}

} // namespace ux::platform

// The host interface is installed through the shared layer, and its answer is returned unchanged.
extern "C" UXHOST_EXPORT uint32_t UXSetHostInterface(const UXHostInterface *host) {
    return ux::platform::setHostInterface(host);
}
