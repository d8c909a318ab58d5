// mkrc.cpp - writes a Windows resource script (.rc) from resource tables.
//
// The Linux build compiles a plug-in's texts and dialogs as UXResourceTables;
// the Windows build carries the same texts and dialogs as STRINGTABLE and
// DIALOG resources. This tool is built for the build machine with the very
// source file that defines the tables, so both builds hold the same
// resources:
//
//     c++ -DUX_RC_NAMESPACE=fmtdelimited tools/mkrc.cpp fmtdelimited/resources.cpp
//     c++ -DUX_RC_LANGUAGE_LIBRARY tools/mkrc.cpp tests/lang/test_language.cpp
//
//     mkrc out.rc
//
// Texts are 8-bit ANSI (Windows-1252); the script says so, and every byte
// outside printable ASCII is written as an octal escape.
#include <cstdio>
#include <string>

#include "core/hostif.h"
#include "core/resources.h"

#if defined(UX_RC_LANGUAGE_LIBRARY)
extern "C" const UXResourceTables *UXGetResourceTables(void);
static const UXResourceTables &tables() {
    return *UXGetResourceTables();
}
#elif defined(UX_RC_NAMESPACE)
namespace UX_RC_NAMESPACE {
extern const UXResourceTables kOwnResources;
}
static const UXResourceTables &tables() {
    return UX_RC_NAMESPACE::kOwnResources;
}
#else
#error "say where the tables are: UX_RC_NAMESPACE or UX_RC_LANGUAGE_LIBRARY"
#endif

namespace {

std::string quoted(const char *text) {
    std::string out = "\"";
    for (const char *c = text != nullptr ? text : ""; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte == '"') {
            out += "\"\"";
        } else if (byte == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            out += escape;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out + "\"";
}

// The resource statement of one control, with its text when it has one.
std::string control(const UXDialogControl &item) {
    const std::string text = quoted(item.text);
    switch (item.kind) {
    case UXHOST_CONTROL_LABEL:
        return "LTEXT " + text + ",";
    case UXHOST_CONTROL_EDIT:
        return "EDITTEXT";
    case UXHOST_CONTROL_CHECKBOX:
        return "AUTOCHECKBOX " + text + ",";
    case UXHOST_CONTROL_RADIO:
        return "AUTORADIOBUTTON " + text + ",";
    case UXHOST_CONTROL_DEFPUSHBUTTON:
        return "DEFPUSHBUTTON " + text + ",";
    case UXHOST_CONTROL_GROUPBOX:
        return "GROUPBOX " + text + ",";
    case UXHOST_CONTROL_PUSHBUTTON:
    default:
        return "PUSHBUTTON " + text + ",";
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkrc out.rc\n");
        return 2;
    }
    const UXResourceTables &source = tables();
    std::string rc = "// Written by mkrc from the resource tables; do not edit.\n"
                     "#include <windows.h>\n"
                     "#pragma code_page(1252)\n"
                     "LANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL\n\n";
    if (source.strings != nullptr && source.string_count != 0) {
        rc += "STRINGTABLE\nBEGIN\n";
        for (std::uint32_t i = 0; i < source.string_count; ++i) {
            const UXStringResource &entry = source.strings[i];
            if (entry.text == nullptr || entry.text[0] == '\0')
                continue; // an empty text is no text, on both builds
            rc += "    " + std::to_string(entry.id) + ", " + quoted(entry.text) + "\n";
        }
        rc += "END\n\n";
    }
    for (std::uint32_t d = 0; source.dialogs != nullptr && d < source.dialog_count; ++d) {
        const UXDialogResource &dialog = source.dialogs[d];
        rc += std::string(dialog.name) + " DIALOG 0, 0, " + std::to_string(dialog.cx) + ", " +
              std::to_string(dialog.cy) + "\n";
        rc += "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\n";
        rc += "CAPTION " + quoted(dialog.caption) + "\n";
        if (dialog.font_name != nullptr)
            rc += "FONT " + std::to_string(dialog.point_size) + ", " + quoted(dialog.font_name) +
                  "\n";
        rc += "BEGIN\n";
        for (std::uint32_t i = 0; dialog.controls != nullptr && i < dialog.control_count; ++i) {
            const UXDialogControl &item = dialog.controls[i];
            rc += "    " + control(item) + " " + std::to_string(item.id) + ", " +
                  std::to_string(item.x) + ", " + std::to_string(item.y) + ", " +
                  std::to_string(item.cx) + ", " + std::to_string(item.cy);
            if (item.kind == UXHOST_CONTROL_EDIT)
                rc += ", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP";
            rc += "\n";
        }
        rc += "END\n\n";
    }
    std::FILE *out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(rc.data(), 1, rc.size(), out) != rc.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "mkrc: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
