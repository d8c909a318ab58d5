// dialog_hook.cpp - answering real dialogs in tests (see dialog_hook.h).
#include "support/dialog_hook.h"

#if defined(_WIN32)

#include <windows.h>

namespace uxtest {

namespace {
thread_local DialogHook *gCurrent = nullptr;
} // namespace

struct DialogHookAccess {
    static LRESULT CALLBACK hook(int code, WPARAM wparam, LPARAM lparam) {
        DialogHook *self = gCurrent;
        if (code == HCBT_ACTIVATE && self != nullptr) {
            HWND window = reinterpret_cast<HWND>(wparam);
            char className[64] = "";
            GetClassNameA(window, className, sizeof className);
            if (lstrcmpA(className, "#32770") == 0) {
                char caption[256] = "";
                GetWindowTextA(window, caption, sizeof caption);
                self->captions_.push_back(caption);
                // Pressed once the window runs its message loop.
                PostMessageA(window, WM_COMMAND, MAKEWPARAM(self->button_, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(window, self->button_)));
            }
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }
};

DialogHook::DialogHook(int button) : button_(button), outer_(gCurrent) {
    hook_ = SetWindowsHookExA(WH_CBT, &DialogHookAccess::hook, nullptr, GetCurrentThreadId());
    gCurrent = this;
}

DialogHook::~DialogHook() {
    gCurrent = outer_;
    if (hook_ != nullptr)
        UnhookWindowsHookEx(static_cast<HHOOK>(hook_));
}

} // namespace uxtest

#endif
