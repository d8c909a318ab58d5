// The Windows platform layer: the plug-ins' string and DIALOG resources hold
// exactly their resource tables, language libraries, the profile, the real
// message box, dialog, Save dialog and font measurement without a host
// (answered by a hook, as a user would), files and lower-casing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/resources.h"
#include "host/scripted_host.h"
#include "support/dialog_hook.h"
#include "support/plugin_library.h"

// After platform.h, whose message names <windows.h> defines as macros.
#include <windows.h>
#undef interface // a macro of the COM headers; ScriptedHost::interface() is meant

namespace fmtplain {
extern const UXResourceTables kOwnResources;
}
namespace fmtdelimited {
extern const UXResourceTables kOwnResources;
}
namespace fmtinterchange {
extern const UXResourceTables kOwnResources;
}
namespace fmtcolumns {
extern const UXResourceTables kOwnResources;
}
namespace destfile {
extern const UXResourceTables kOwnResources;
}

namespace {

namespace platform = ux::platform;

platform::ResourceModule resourcesOf(const uxtest::PluginLibrary &library) {
    platform::ResourceModule module;
    EXPECT_TRUE(platform::languageResources(library.handle(), module));
    return module;
}

struct PluginTables {
    const char *name;
    const UXResourceTables *tables;
};
const PluginTables kPlugins[] = {
    {"fmtplain", &fmtplain::kOwnResources},
    {"fmtdelimited", &fmtdelimited::kOwnResources},
    {"fmtinterchange", &fmtinterchange::kOwnResources},
    {"fmtcolumns", &fmtcolumns::kOwnResources},
    {"destfile", &destfile::kOwnResources},
};

// A dialog procedure that ends its dialog on OK (10) or Cancel (20) and
// records the button.
struct Seen {
    std::vector<int> buttons;
};
std::intptr_t UX_CALLBACK recordingProcedure(platform::Hwnd dialog, std::uint32_t message,
                                             platform::WParam wparam, platform::LParam lparam) {
    if (message == WM_INITDIALOG) {
        platform::setWindowLong(dialog, DWL_USER, lparam);
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED &&
        (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
        auto *seen = reinterpret_cast<Seen *>(platform::getWindowLong(dialog, DWL_USER));
        seen->buttons.push_back(LOWORD(wparam));
        platform::endDialog(dialog, LOWORD(wparam) == IDOK ? 10 : 20);
        return TRUE;
    }
    return FALSE;
}

// Every text and dialog of each plug-in's tables is in its DLL, the same.
TEST(Win32Resources, EachPluginCarriesItsTablesAsResources) {
    for (const PluginTables &plugin : kPlugins) {
        SCOPED_TRACE(plugin.name);
        uxtest::PluginLibrary library(plugin.name);
        ASSERT_NE(library.handle(), nullptr) << library.error();
        platform::ResourceModule module = resourcesOf(library);
        const UXResourceTables &tables = *plugin.tables;
        for (std::uint32_t i = 0; i < tables.string_count; ++i) {
            char text[256];
            std::size_t length =
                platform::loadString(module, tables.strings[i].id, text, sizeof text);
            EXPECT_EQ(std::string(text, length), tables.strings[i].text) << tables.strings[i].id;
        }
        char text[8] = "x";
        EXPECT_EQ(platform::loadString(module, 4242, text, sizeof text), 0u);
        EXPECT_STREQ(text, "");

        // Presented through a host, each dialog shows the table's caption,
        // font and controls, in order and in dialog units.
        uxhost::ScriptedHost host;
        ASSERT_TRUE(host.installInto(library.handle()));
        ASSERT_EQ(platform::setHostInterface(host.interface()), 0u);
        for (std::uint32_t d = 0; d < tables.dialog_count; ++d) {
            const UXDialogResource &dialog = tables.dialogs[d];
            SCOPED_TRACE(dialog.name);
            EXPECT_TRUE(platform::hasDialog(module, dialog.name));
            Seen seen;
            host.clearRecords();
            host.queueDialogAnswer({IDOK, {}, {}});
            EXPECT_EQ(platform::dialogBox(module, dialog.name, nullptr, &recordingProcedure,
                                          reinterpret_cast<platform::LParam>(&seen)),
                      10);
            ASSERT_EQ(host.dialogs().size(), 1u);
            const auto &shown = host.dialogs()[0];
            EXPECT_EQ(shown.name, dialog.name);
            EXPECT_EQ(shown.caption, dialog.caption);
            EXPECT_EQ(shown.fontName, dialog.font_name);
            EXPECT_EQ(shown.pointSize, dialog.point_size);
            ASSERT_EQ(shown.controls.size(), dialog.control_count);
            for (std::uint32_t c = 0; c < dialog.control_count; ++c) {
                const UXDialogControl &control = dialog.controls[c];
                EXPECT_EQ(shown.controls[c].id, control.id);
                EXPECT_EQ(shown.controls[c].kind, control.kind);
                EXPECT_EQ(shown.controls[c].text, control.text != nullptr ? control.text : "");
            }
            EXPECT_EQ(seen.buttons, std::vector<int>{IDOK});
        }
        platform::setHostInterface(nullptr);
        EXPECT_FALSE(platform::hasDialog(module, "NoSuchDialog"));
        EXPECT_EQ(platform::dialogBox(module, "NoSuchDialog", nullptr, &recordingProcedure, 0), -1);
    }
}

TEST(Win32Resources, TextsAreCutToTheBufferAndLanguageLibrariesAreResourceDlls) {
    uxtest::PluginLibrary library("fmtplain");
    platform::ResourceModule module = resourcesOf(library);
    char text[5];
    EXPECT_EQ(platform::loadString(module, 1001, text, sizeof text), 4u);
    EXPECT_STREQ(text, "Tab-");
    EXPECT_EQ(platform::loadString(module, 1001, text, 1), 0u);
    EXPECT_STREQ(text, "");

    uxtest::PluginLibrary german("lngplnxa");
    ASSERT_NE(german.handle(), nullptr) << german.error();
    auto version = german.symbol<UXGetResDllVersionFn>(UX_RESDLL_VERSION_SYMBOL);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), UX_RESDLL_VERSION);
    char name[64];
    EXPECT_EQ(platform::loadString(resourcesOf(german), 1002, name, sizeof name), 18u);
    EXPECT_STREQ(name, "Exportdatei w\xe4hlen");
    uxtest::PluginLibrary noVersion("lngplnxn");
    EXPECT_EQ(noVersion.symbol<UXGetResDllVersionFn>(UX_RESDLL_VERSION_SYMBOL), nullptr);

    char path[MAX_PATH];
    std::size_t length =
        platform::moduleFilePath(reinterpret_cast<const void *>(GetProcAddress(
                                     static_cast<HMODULE>(library.handle()), "UXFGetVersion")),
                                 path, sizeof path);
    ASSERT_GT(length, 12u);
    EXPECT_STREQ(path + length - 12, "fmtplain.dll");
    EXPECT_EQ(
        platform::moduleFilePath(reinterpret_cast<const void *>(GetProcAddress(
                                     static_cast<HMODULE>(library.handle()), "UXFGetVersion")),
                                 path, length),
        0u)
        << "a path that does not fit is no path";
    EXPECT_EQ(platform::loadLibrary("Z:\\no\\such\\library.dll"), nullptr);
}

TEST(Win32Profile, IntlKeysComeFromTheProfileWithFallbacks) {
    uxtest::ProfileScope profile("[intl]\nsDecimal = ','\niDigits=3x\nsList=\"; \"\n"
                                 "iNegCurr=abc\n");
    char value[16];
    EXPECT_EQ(platform::profileString("intl", "sDecimal", "?", value, sizeof value), 1u);
    EXPECT_STREQ(value, ",");
    EXPECT_EQ(platform::profileString("INTL", "SLIST", "?", value, sizeof value), 2u);
    EXPECT_STREQ(value, "; ");
    EXPECT_EQ(platform::profileString("intl", "sThousand", "fb", value, sizeof value), 2u);
    EXPECT_STREQ(value, "fb");
    EXPECT_EQ(platform::profileString("intl", "sDecimal", nullptr, value, 1), 0u);
    EXPECT_EQ(platform::profileInt("intl", "iDigits", 9), 3);
    EXPECT_EQ(platform::profileInt("intl", "iNegCurr", 9), 9) << "no number: the fallback";
    EXPECT_EQ(platform::profileInt("intl", "iCurrency", 7), 7);
    EXPECT_EQ(platform::profileString(nullptr, "sDecimal", "fb", value, sizeof value), 2u);
}

// Without a host the plug-in asks the user through the real Windows
// functions; the hook answers as a user would.
TEST(Win32WithoutHost, RealBoxDialogAndSaveDialogAreAnswered) {
    platform::setHostInterface(nullptr);
    {
        uxtest::DialogHook user(IDNO);
        EXPECT_EQ(platform::messageBox(nullptr, "Overwrite existing file?", "File already exists",
                                       UXHOST_MB_YESNO | UXHOST_MB_ICONQUESTION),
                  IDNO);
        EXPECT_EQ(user.captions(), std::vector<std::string>{"File already exists"});
    }
    {
        uxtest::PluginLibrary library("fmtdelimited");
        uxtest::DialogHook user(IDCANCEL);
        Seen seen;
        EXPECT_EQ(platform::dialogBox(resourcesOf(library), "charsepoptions", nullptr,
                                      &recordingProcedure,
                                      reinterpret_cast<platform::LParam>(&seen)),
                  20);
        EXPECT_EQ(seen.buttons, std::vector<int>{IDCANCEL});
        EXPECT_EQ(user.captions(), std::vector<std::string>{"Character-Separated Values"});
    }
    {
        uxtest::DialogHook user(IDCANCEL);
        char file[260] = "*.csv";
        UXHostSaveFile request{};
        request.filter = "Comma-separated (*.csv)\0*.csv\0";
        request.filter_index = 1;
        request.file = file;
        request.file_capacity = sizeof file;
        request.title = "Choose Export File";
        EXPECT_FALSE(platform::saveFileDialog(request));
        EXPECT_EQ(user.captions(), std::vector<std::string>{"Choose Export File"});
    }
}

TEST(Win32WithoutHost, AverageCharWidthIsMeasuredOnTheDeviceContext) {
    platform::setHostInterface(nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ before = GetCurrentObject(dc, OBJ_FONT);
    TEXTMETRICA metrics{};
    SelectObject(dc, font);
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, before);
    int width = 0;
    ASSERT_TRUE(platform::averageCharWidth(dc, font, width));
    EXPECT_EQ(width, metrics.tmAveCharWidth);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), before) << "the engine's font is put back";
    EXPECT_FALSE(platform::averageCharWidth(nullptr, font, width));
    DeleteObject(font);
    DeleteDC(dc);
}

TEST(Win32Files, StatesDeletionAndLowerCase) {
    uxtest::TempDir dir;
    const std::string writable = dir.write("Old.txt", "old");
    const std::string locked = dir.write("Locked.txt", "old");
    ASSERT_TRUE(SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(platform::fileState(writable.c_str()), platform::FileState::Writable);
    EXPECT_EQ(platform::fileState(locked.c_str()), platform::FileState::ReadOnly);
    EXPECT_EQ(platform::fileState(dir.path().c_str()), platform::FileState::ReadOnly);
    EXPECT_EQ(platform::fileState(dir.file("none.txt").c_str()), platform::FileState::Missing);
    EXPECT_EQ(platform::fileState(dir.file("none\\deeper.txt").c_str()),
              platform::FileState::Missing);
    EXPECT_TRUE(platform::deleteFile(writable.c_str()));
    EXPECT_FALSE(platform::deleteFile(writable.c_str()));
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(platform::fileNamesIgnoreCase());

    char text[] = "C:\\OUT\\R\xc9SUM\xc9.TXT";
    platform::lowerCase(text);
    EXPECT_STREQ(text, "c:\\out\\r\xe9sum\xe9.txt");
}

} // namespace
