#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace glimmet {

// The names by which the editing and sharing code lay their files beside the captures; the store
// deletes, keeps and measures those files by these names alone. A derived name that would not pass as
// a bare name of its own (the sidecar of "Shelf.png" is the manifest) is none: the capture has no such
// file, and nothing is read, written or removed under it.
namespace captureNames {

inline constexpr char kManifest[] = "Shelf.json";
inline constexpr char kSharedFolder[] = "Shared";
inline constexpr char kRenderedFolder[] = "Rendered";

// The capture's file name without its last extension ("a.png" gives "a").
QString baseName(const QString& fileName);
// The timeline sidecar beside a capture: "a.png" and "a.mp4" both give "a.json".
std::optional<QString> sidecarName(const QString& fileName);
// Where a sidecar that could not be read is set aside before a new one takes its place:
// "a.png" gives "a.json.unreadable".
std::optional<QString> unreadableSidecarName(const QString& fileName);
// The still-frame movie made from a picture: "a.png" gives "a.png.mp4".
std::optional<QString> stillFrameMovieName(const QString& fileName);
// A narration take of a capture: "a.mp4" gives "a-voice-<UUID>.wav".
std::optional<QString> voiceTakeName(const QString& fileName, const QUuid& take);
// True for any narration take name of that capture.
bool isVoiceTakeOf(const QString& candidate, const QString& fileName);
// The render-cache file name inside "Rendered": N-<REVISION>.mp4, or N without a revision.
std::optional<QString> renderedName(const QString& fileName, const std::optional<QUuid>& timelineRevision);
// True for every render of N: N itself, or a name beginning with N followed by "-".
bool isRenderOf(const QString& candidate, const QString& fileName);
// The export folder of a thought inside "Shared": its revision in canonical form.
QString exportFolderName(const QUuid& thoughtRevision);
// A file on its way into an export folder is written under a hidden temporary name beside its place,
// ".<UUID>.partial", and gets its own name only once it is whole; one left by a copy cut short is a stray.
QString exportTemporaryName(const QUuid& write);
bool isExportTemporaryName(const QString& candidate);

}  // namespace captureNames

}  // namespace glimmet
