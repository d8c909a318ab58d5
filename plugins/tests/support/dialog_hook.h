// dialog_hook.h - Windows only: answers the real windows a plug-in opens
// without a host interface (message boxes, its dialogs, the Save dialog) in
// place of a user. While a DialogHook lives, a WH_CBT hook on the calling
// thread sees every dialog window become active, records its caption and
// presses `button` in it.
#ifndef UXTEST_DIALOG_HOOK_H
#define UXTEST_DIALOG_HOOK_H

#if defined(_WIN32)

#include <string>
#include <vector>

namespace uxtest {

class DialogHook {
public:
    explicit DialogHook(int button);
    ~DialogHook();
    DialogHook(const DialogHook &) = delete;
    DialogHook &operator=(const DialogHook &) = delete;

    // The captions of the windows answered, in order.
    const std::vector<std::string> &captions() const { return captions_; }

private:
    int button_;
    void *hook_ = nullptr;
    DialogHook *outer_ = nullptr;
    std::vector<std::string> captions_;
    friend struct DialogHookAccess;
};

} // namespace uxtest

#endif

#endif // UXTEST_DIALOG_HOOK_H
