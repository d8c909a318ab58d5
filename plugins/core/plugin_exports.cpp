// plugin_exports.cpp - the UXF exports of every format plug-in (see
// plugin_exports.h).
#include "core/plugin_exports.h"

#include <algorithm>

namespace ux {

// The storage may be longer than the descriptor's table; only the table's rows are published and
// counted, and `entries` must have room for each of them.
FormatPluginExports::FormatPluginExports(const FormatPluginDescriptor &descriptor,
                                         std::span<PublishedFormat> published,
                                         std::span<const FormatEntry *> entries)
    // (The storage is sized by the table; a shorter table publishes only its
    // own rows.)
    : d_(descriptor),
      published_(published.first(std::min(published.size(), descriptor.formats.size()))) {
    for (std::size_t i = 0; i < published_.size(); ++i) {
        const char *pattern = d_.formats[i].pattern;
        PublishedFormat &p = published_[i];
        // The name stays null until publishTexts. The entry carries its row number as its index.
        p.entry = FormatEntry{sizeof(FormatEntry), nullptr, static_cast<std::uint32_t>(i), 1, 0};
        entries[i] = &p.entry;
        p.hint = FileDialogHint{
            sizeof(FileDialogHint), 0, nullptr, nullptr, nullptr, pattern, pattern + 2};
        p.hintList[0] = &p.hint;
        p.hints = FileDialogHintTable{sizeof(FileDialogHintTable), 1, p.hintList};
    }
    // The table points into `entries`, which holds one pointer to each published entry, so the
    // storage must outlive the table.
    table_ = FormatTable{sizeof(FormatTable), static_cast<std::uint16_t>(published_.size()),
                         entries.data()};
}

void FormatPluginExports::publishTexts() {
    const PluginStartup &startup = *d_.startup;
    for (std::size_t i = 0; i < published_.size(); ++i) {
        // startup.text supplies every name, title and filter description, so a null text is
        // published as it comes.
        published_[i].entry.name = startup.text(d_.formats[i].nameText);
        published_[i].hint.title = startup.text(d_.titleText);
        published_[i].hint.filter_description = startup.text(d_.formats[i].filterText);
    }
}

std::uint32_t FormatPluginExports::initialize() {
    return guardedCall([&] {
        // The texts are published after start-up whatever it returns, and its result is passed on.
        const std::uint32_t rc = d_.startup->initialize();
        publishTexts();
        return rc;
    });
}

std::uint32_t FormatPluginExports::terminate() {
    return guardedCall([&] {
        d_.startup->terminate();
        // Once the last user has gone the texts are republished, which puts the nulls in place of
        // the released ones.
        if (d_.startup->useCount() <= 0)
            publishTexts(); // the texts are gone
        return UX_OK;
    });
}

std::uint32_t FormatPluginExports::initExportFormat(void *parent, ReportLayout *layout,
                                                    std::uint32_t index, const void *options,
                                                    UXFInstance **instance,
                                                    const FileDialogHintTable **hints) {
    // The instance is cleared before any check, so the caller never reads a stale one on failure.
    if (instance)
        *instance = nullptr;
    if (!instance || !hints)
        return UX_EINVALID;
    if (d_.layoutRequired && !layout)
        return UX_EINVALID;
    return guardedCall([&]() -> std::uint32_t {
        const std::size_t row = rowOf(index);
        // The row is clamped but the formatter gets the index as the caller gave it.
        Formatter *formatter = d_.formats[row].create(parent, layout, index);
        if (!formatter)
            return UX_ENOMEM;
        std::uint32_t rc = UX_OK;
        // A throwing applyOptions must not leak the formatter, so it is deleted before the
        // exception goes on to guardedCall.
        try {
            rc = formatter->applyOptions(options);
        } catch (...) {
            delete formatter;
            throw;
        }
        if (rc) {
            delete formatter;
            return rc;
        }
        *instance = instanceOf(formatter);
        *hints = &published_[row].hints;
        return UX_OK;
    });
}

std::uint32_t FormatPluginExports::termExportFormat(UXFInstance *instance) {
    // The formatter is deleted without a guard, and the call reports success.
    delete formatterOf(instance);
    return UX_OK;
}

std::uint32_t FormatPluginExports::encodeOptions(UXFInstance *instance, const void **blob,
                                                 std::uint16_t *size) {
    if (!instance)
        return UX_EINVALID;
    return guardedCall([&] { return formatterOf(instance)->encodeOptions(blob, size); });
}

std::uint32_t FormatPluginExports::decodeOptions(UXFInstance *instance, void **blob) {
    if (!instance)
        return UX_EINVALID;
    return guardedCall([&] { return formatterOf(instance)->decodeOptions(blob); });
}

std::uint32_t FormatPluginExports::freeOptions(std::uint32_t index, void *blob) {
    // Without a release function the blob is not freed here, and the call still reports success.
    if (blob && d_.freeOptions)
        d_.freeOptions(index, blob);
    return UX_OK;
}

std::uint32_t FormatPluginExports::startJob(UXFInstance *instance, JobContext *context) {
    if (!instance)
        return UX_EINVALID;
    return guardedCall([&] { return formatterOf(instance)->startJob(context); });
}

std::uint32_t FormatPluginExports::processRecord(UXFInstance *instance, std::uint16_t endingLevels,
                                                 std::uint32_t lastRecord) {
    if (!instance)
        return UX_EINVALID;
    return guardedCall(
        [&] { return formatterOf(instance)->processRecord(endingLevels, lastRecord); });
}

std::uint32_t FormatPluginExports::endJob(UXFInstance *instance) {
    if (!instance)
        return UX_EINVALID;
    return guardedCall([&] { return formatterOf(instance)->endJob(); });
}

std::uint16_t FormatPluginExports::pageCount(UXFInstance *instance) {
    // A null instance gets the descriptor's page count instead of a formatter call.
    return instance ? formatterOf(instance)->pageCount() : d_.nullInstancePages;
}

const char *FormatPluginExports::errorText(UXFInstance *instance) {
    if (instance)
        return formatterOf(instance)->errorText();
    // A null instance with no text function gets null.
    return d_.nullInstanceErrorText ? d_.nullInstanceErrorText() : nullptr;
}

} // namespace ux
