// plugin_exports.h - the UXF exports of every format plug-in, written once.
//
// A format plug-in describes itself in one FormatPluginDescriptor: its
// start-up, its table of formats (per format the texts, the filter pattern and
// the formatter class: the one place a format is registered) and how options
// blobs are freed. UX_FORMAT_PLUGIN_EXPORTS(descriptor) then makes the
// plug-in's library-wide exports object, sized by the table, and defines the
// fourteen exported UXF functions, each forwarding to it: null instances are
// answered here, every call into a formatter runs guarded (an allocation
// failure becomes 2, nothing crosses the boundary), and the format table and
// the file dialog hints are filled from the texts loaded at start-up.
//
//     constexpr ux::FormatSpec kFormats[] = {
//         {.nameText = 1000, .filterText = 1003, .pattern = "*.txt",
//          .create = &ux::makeFormatter<TextFormatter>},
//     };
//     constexpr ux::FormatPluginDescriptor kPlugin = {
//         .startup = &gStartup, .titleText = 1002, .formats = kFormats};
//     UX_FORMAT_PLUGIN_EXPORTS(kPlugin)
//
// A format index past the end of the table gets the table's last format
// (its formatter, made with the index as given, and its hint).
#ifndef UX_PLUGIN_EXPORTS_H
#define UX_PLUGIN_EXPORTS_H

#include <array>
#include <cstdint>
#include <new>
#include <span>

#include "core/formatter.h"
#include "core/startup.h"
#include "core/uxf_abi.h"

namespace ux {

// A new formatter of class F for format `index` (options not applied yet);
// null when it cannot be allocated.
template <class F>
Formatter *makeFormatter(void *parent, ReportLayout *layout, std::uint32_t index) {
    return new (std::nothrow) F(parent, layout, index);
}

// One format of a plug-in: its name and filter description (text numbers),
// its fixed filter pattern ("*.txt"; the default extension follows "*.") and
// how its formatter is made (makeFormatter<Class>).
struct FormatSpec {
    std::uint32_t nameText;
    std::uint32_t filterText;
    const char *pattern;
    Formatter *(*create)(void *parent, ReportLayout *layout, std::uint32_t index);
};

struct FormatPluginDescriptor {
    PluginStartup *startup;
    std::uint32_t titleText; // the file dialog's title, shared by every format
    std::span<const FormatSpec> formats;
    // Releases a decoded blob handed out by UXFDecodeFormatOptions (null
    // allowed); null: the plug-in hands out no blobs.
    void (*freeOptions)(std::uint32_t index, void *blob) = nullptr;
    // UXFInitExportFormat answers a null layout with 5 (else the job start does).
    bool layoutRequired = false;
    // UXFGetPageN for a null instance.
    std::uint16_t nullInstancePages = 1;
    // UXFGetErrorText for a null instance (null: no text).
    const char *(*nullInstanceErrorText)() = nullptr;
};

// The records published for one format: its entry in the format table and
// its file dialog hint table.
struct PublishedFormat {
    FormatEntry entry;
    FileDialogHint hint;
    const FileDialogHint *hintList[1];
    FileDialogHintTable hints;
};

class FormatPluginExports {
public:
    // `published` and `entries` hold one element per format of the
    // descriptor's table (FormatPluginExportsOf sizes them).
    FormatPluginExports(const FormatPluginDescriptor &descriptor,
                        std::span<PublishedFormat> published,
                        std::span<const FormatEntry *> entries);
    FormatPluginExports(const FormatPluginExports &) = delete;
    FormatPluginExports &operator=(const FormatPluginExports &) = delete;

    std::uint32_t initialize();
    std::uint32_t terminate();
    const FormatTable *formats() const { return &table_; }
    std::uint32_t initExportFormat(void *parent, ReportLayout *layout, std::uint32_t index,
                                   const void *options, UXFInstance **instance,
                                   const FileDialogHintTable **hints);
    std::uint32_t termExportFormat(UXFInstance *instance);
    std::uint32_t encodeOptions(UXFInstance *instance, const void **blob, std::uint16_t *size);
    std::uint32_t decodeOptions(UXFInstance *instance, void **blob);
    std::uint32_t freeOptions(std::uint32_t index, void *blob);
    std::uint32_t startJob(UXFInstance *instance, JobContext *context);
    std::uint32_t processRecord(UXFInstance *instance, std::uint16_t endingLevels,
                                std::uint32_t lastRecord);
    std::uint32_t endJob(UXFInstance *instance);
    std::uint16_t pageCount(UXFInstance *instance);
    const char *errorText(UXFInstance *instance);

private:
    // Names, titles and filter descriptions from the loaded texts (null while
    // the plug-in is not initialised).
    void publishTexts();

    // The table row of `index`: past the end, the last one.
    std::size_t rowOf(std::uint32_t index) const {
        return index < published_.size() ? index : published_.size() - 1;
    }

    const FormatPluginDescriptor &d_;
    std::span<PublishedFormat> published_;
    FormatTable table_;
};

// The storage of FormatPluginExportsOf, a base of its own so that it exists
// before FormatPluginExports fills it.
template <std::size_t N> struct PublishedFormats {
    std::array<PublishedFormat, N> published{};
    std::array<const FormatEntry *, N> entries{};
};

// The exports object of a plug-in with N formats: N is the size of the
// descriptor's format table, so every format of the table is published.
template <std::size_t N>
class FormatPluginExportsOf final : private PublishedFormats<N>, public FormatPluginExports {
    static_assert(N >= 1, "a format plug-in offers at least one format");
    static_assert(N <= 0xFFFF, "the format table counts its formats in 16 bits");

public:
    explicit FormatPluginExportsOf(const FormatPluginDescriptor &descriptor)
        : PublishedFormats<N>(), FormatPluginExports(descriptor, this->published, this->entries) {}
};

} // namespace ux

// Makes the exports object of the plug-in described by `descriptor` (a
// constexpr FormatPluginDescriptor; library-wide state of the plug-in) and
// defines the exported UXF functions, forwarding to it.
#define UX_FORMAT_PLUGIN_EXPORTS(descriptor)                                                       \
    namespace {                                                                                    \
    ux::FormatPluginExportsOf<(descriptor).formats.size()> uxFormatPluginExports(descriptor);      \
    }                                                                                              \
    UX_FORMAT_PLUGIN_FUNCTIONS(uxFormatPluginExports)

// The exported UXF functions, forwarding to the FormatPluginExports object
// `exports`.
#define UX_FORMAT_PLUGIN_FUNCTIONS(exports)                                                        \
    extern "C" {                                                                                   \
    UX_EXPORT uint32_t UX_CALL UXFInitialize(uint32_t) {                                           \
        return (exports).initialize();                                                             \
    }                                                                                              \
    UX_EXPORT uint32_t UX_CALL UXFTerminate(void) {                                                \
        return (exports).terminate();                                                              \
    }                                                                                              \
    UX_EXPORT uint16_t UX_CALL UXFGetVersion(void) {                                               \
        return UX_INTERFACE_VERSION;                                                               \
    }                                                                                              \
    UX_EXPORT const FormatTable *UX_CALL UXFGetExportFormats(void) {                               \
        return (exports).formats();                                                                \
    }                                                                                              \
    UX_EXPORT uint32_t UX_CALL UXFInitExportFormat(void *parent, ReportLayout *layout,             \
                                                   uint32_t index, const void *options,            \
                                                   UXFInstance **instance,                         \
                                                   const FileDialogHintTable **hints) {            \
        return (exports).initExportFormat(parent, layout, index, options, instance, hints);        \
    }                                                                                              \
    UX_EXPORT uint32_t UX_CALL UXFTermExportFormat(UXFInstance *instance, uint32_t) {              \
        return (exports).termExportFormat(instance);                                               \
    }                                                                                              \
    UX_EXPORT uint32_t UX_CALL UXFEncodeFormatOptions(UXFInstance *instance, const void **blob,    \
                                                      uint16_t *size) {                            \
        return (exports).encodeOptions(instance, blob, size);                                      \
    }                                                                                              \
    UX_EXPORT uint32_t UX_CALL UXFDecodeFormatOptions(UXFInstance *instance, void **blob) {        \
        return (exports).decodeOptions(instance, blob);                                            \
    }                                                                                              \
    UX_EXPORT uint32_t UX_CALL UXFFreeFormatOptions(uint32_t index, void *blob) {                  \
        return (exports).freeOptions(index, blob);                                                 \
    }                                                                                              \
    UX_EXPORT uint32_t UX_CALL UXFStartJob(UXFInstance *instance, JobContext *context) {           \
        return (exports).startJob(instance, context);                                              \
    }                                                                                              \
    UX_EXPORT uint32_t UX_CALL UXFProcessRecord(UXFInstance *instance, uint16_t endingLevels,      \
                                                uint32_t lastRecord) {                             \
        return (exports).processRecord(instance, endingLevels, lastRecord);                        \
    }                                                                                              \
    UX_EXPORT uint32_t UX_CALL UXFEndJob(UXFInstance *instance) {                                  \
        return (exports).endJob(instance);                                                         \
    }                                                                                              \
    UX_EXPORT uint16_t UX_CALL UXFGetPageN(UXFInstance *instance) {                                \
        return (exports).pageCount(instance);                                                      \
    }                                                                                              \
    UX_EXPORT const char *UX_CALL UXFGetErrorText(UXFInstance *instance) {                         \
        return (exports).errorText(instance);                                                      \
    }                                                                                              \
    }

#endif // UX_PLUGIN_EXPORTS_H
