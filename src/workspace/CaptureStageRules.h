#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace glimmet {

// What the media canvas of the open capture shows; the first case that applies wins.
enum class MediaCanvasCase { still, review, unavailable, loading };

struct MediaCanvasInputs {
    bool hasPicture = false;
    bool hasEditor = false;
    bool editorFailed = false;
    bool hasPictureSize = false;
};

// Which ink lies over a still picture: a narrated still's editor ink, the plain still's own, or none.
enum class StillInkLayer { none, editor, still };

struct StillInkInputs {
    bool hasEditor = false;
    bool showMarks = true;
    bool showingOriginal = false;
};

struct NoteChipInputs {
    bool editor = false;
    bool narrating = false;
    bool writing = false;
    // The selected thought's note; none without a selected thought.
    std::optional<QString> note;
};

struct TakeMarkMenuItem {
    QString title;
    QString command;
    bool enabled = false;
    bool operator==(const TakeMarkMenuItem&) const = default;
};

// What the capture stage derives from the controller on every change.
namespace captureStage {

// A decoded still shows unless its editor failed; then the review player, which tells the failure.
MediaCanvasCase canvasCase(const MediaCanvasInputs& inputs);
StillInkLayer stillInkLayer(const StillInkInputs& inputs);
// A narrated still's marks can be drawn only once its clip is loaded, or while a take runs.
bool editorInkTakesInput(bool ready, bool speaking);
// Only an empty note hides the chip; a single space shows it.
bool noteChipShown(const NoteChipInputs& inputs);
bool markControlsShown(bool hasTakeInk, const std::optional<QSizeF>& mediaSize);
// The picture area's context menu: the take's mark commands, or nothing without a take ink.
QList<TakeMarkMenuItem> takeMarkMenu(bool hasTakeInk, bool canUndoTakeMark, bool inkCanUndo);

}  // namespace captureStage

}  // namespace glimmet
