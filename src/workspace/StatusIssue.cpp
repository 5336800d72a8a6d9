/*
 * Gathers the problems held by the controller and its parts into one snapshot, picks the one to
 * show, and clears or retries them. Nothing is stored here: read takes the snapshot, first chooses
 * from it, and dismiss and retry write to the controller itself, so a caller has to read again
 * afterwards.
 */
#include "workspace/StatusIssue.h"

#include "sharing/ShareShelf.h"
#include "studio/Studio.h"

namespace glimmet::statusIssue {

namespace {
std::optional<QString> text(const QString& value) { return value.isEmpty() ? std::nullopt : std::optional(value); }
}  // namespace

std::optional<QString> first(const IssueSources& s) {
    // The list sets the priority: with both a USB error and a shortcut issue, the USB text is
    // returned.
    for (const auto* source :
         {&s.liveTakeMic, &s.shelf, &s.info, &s.usb, &s.saveIssue, &s.editor, &s.voice, &s.shortcut})
        if (*source) return *source;
    return std::nullopt;
}

IssueSources read(const Studio& studio) {
    IssueSources s;
    // A part that is not there leaves its source unset.
    if (const LiveTakePort* take = studio.liveTake()) s.liveTakeMic = text(take->micIssue());
    s.shelf = text(studio.shelf().issue());
    s.info = text(studio.info());
    s.usb = studio.usb().error();
    s.saveIssue = studio.phone().saveIssue();
    if (const ClipEditorPort* editor = studio.editor()) s.editor = editor->error();
    if (const NarrationPort* voice = studio.voice()) s.voice = text(voice->issue());
    s.shortcut = text(studio.shortcutIssue());
    return s;
}

void dismiss(Studio& studio) {
    // All sources are cleared, not just the one on show, or the next in line would take its place.
    if (LiveTakePort* take = studio.liveTake(); take && !take->micIssue().isEmpty()) take->clearMicIssue();
    if (!studio.shelf().issue().isEmpty()) studio.shelf().setIssue({});
    if (!studio.info().isEmpty()) studio.setInfo({});
    if (studio.usb().error()) studio.usb().setError(std::nullopt);
    if (studio.phone().saveIssue()) studio.phone().setSaveIssue(std::nullopt);
    if (ClipEditorPort* editor = studio.editor(); editor && editor->error()) editor->clearError();
    if (NarrationPort* voice = studio.voice(); voice && !voice->issue().isEmpty()) voice->clearIssue();
    if (!studio.shortcutIssue().isEmpty()) studio.setShortcutIssue({});
}

void retry(Studio& studio, const QString& file) {
    // Cleared before queueing, so a problem that queueing itself reports is kept.
    studio.shelf().setIssue({});
    studio.sharing().queueClip(file);
}

}  // namespace glimmet::statusIssue
