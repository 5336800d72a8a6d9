/*
 * Plain decisions without state: the same flags give the same answer, and the widgets only carry
 * it out.
 */
#include "workspace/CaptureStageRules.h"

namespace glimmet::captureStage {

// A picture whose editor failed falls through to the review case. The failure flag without an
// editor changes nothing.
MediaCanvasCase canvasCase(const MediaCanvasInputs& in) {
    if (in.hasPicture && !(in.hasEditor && in.editorFailed)) return MediaCanvasCase::still;
    if (in.hasEditor) return MediaCanvasCase::review;
    if (!in.hasPictureSize) return MediaCanvasCase::unavailable;
    return MediaCanvasCase::loading;
}

// With an editor only showMarks counts, without one only showingOriginal.
StillInkLayer stillInkLayer(const StillInkInputs& in) {
    if (in.hasEditor) return in.showMarks ? StillInkLayer::editor : StillInkLayer::none;
    return in.showingOriginal ? StillInkLayer::none : StillInkLayer::still;
}

bool editorInkTakesInput(bool ready, bool speaking) { return ready || speaking; }

// The optional is tested before it is read; a true result promises the caller a note.
bool noteChipShown(const NoteChipInputs& in) {
    return in.editor && !in.narrating && !in.writing && in.note && !in.note->isEmpty();
}

bool markControlsShown(bool hasTakeInk, const std::optional<QSizeF>& mediaSize) {
    return hasTakeInk && mediaSize.has_value();
}

QList<TakeMarkMenuItem> takeMarkMenu(bool hasTakeInk, bool canUndoTakeMark, bool inkCanUndo) {
    if (!hasTakeInk) return {};
    return {{QStringLiteral("Undo Last Mark"), QStringLiteral("z"), canUndoTakeMark},
            {QStringLiteral("Clear Marks"), QStringLiteral("x"), inkCanUndo}};
}

}  // namespace glimmet::captureStage
