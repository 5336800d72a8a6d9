#pragma once

#include <QString>

#include <optional>

namespace glimmet {

class Studio;

// The problems the island's issue line can show, in priority order. A source holding a text counts as
// set even when the text is empty; the controller's plain-text sources use the empty text for none.
struct IssueSources {
    std::optional<QString> liveTakeMic;  // the voice-over recorder of a running live take
    std::optional<QString> shelf;
    std::optional<QString> info;
    std::optional<QString> usb;
    std::optional<QString> saveIssue;  // remembering the pairing failed
    std::optional<QString> editor;
    std::optional<QString> voice;  // the narration recorder
    std::optional<QString> shortcut;

    bool operator==(const IssueSources&) const = default;
};

namespace statusIssue {

// The first source that is set, in the order above.
std::optional<QString> first(const IssueSources& sources);
// "Retry" re-queues the current file's render while the store has a problem and a capture is open.
inline bool offersRetry(const IssueSources& sources, const QString& currentFile) {
    return sources.shelf.has_value() && !currentFile.isEmpty();
}
// "Change" opens the keyboard help while the show/hide shortcut could not be registered.
inline bool offersChange(const IssueSources& sources) { return sources.shortcut.has_value(); }
// Room under the banners: above the inline dock unless a narration runs.
inline qreal bottomPadding(bool inlineDock, bool narrating) { return inlineDock && !narrating ? 92 : 64; }

// The sources as the controller and its parts hold them now.
IssueSources read(const Studio& studio);
// Clears every source that is set; one already clear is left alone, without a change signal.
void dismiss(Studio& studio);
// Clears the store's problem and renders the file again for sharing.
void retry(Studio& studio, const QString& file);

}  // namespace statusIssue

}  // namespace glimmet
