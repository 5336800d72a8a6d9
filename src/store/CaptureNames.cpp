#include "store/CaptureNames.h"

#include "platform/Uuid.h"

namespace glimmet::captureNames {

QString baseName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

QString sidecarName(const QString& fileName) { return baseName(fileName) + QStringLiteral(".json"); }

QString stillFrameMovieName(const QString& fileName) { return fileName + QStringLiteral(".mp4"); }

QString voiceTakeName(const QString& fileName, const QUuid& take) {
    return baseName(fileName) + QStringLiteral("-voice-") + uuidText(take) + QStringLiteral(".wav");
}

bool isVoiceTakeOf(const QString& candidate, const QString& fileName) {
    const QString prefix = baseName(fileName) + QStringLiteral("-voice-");
    if (!candidate.startsWith(prefix) || !candidate.endsWith(u".wav")) return false;
    const QString middle = candidate.mid(prefix.size(), candidate.size() - prefix.size() - 4);
    return parseUuid(middle).has_value();
}

QString renderedName(const QString& fileName, const std::optional<QUuid>& timelineRevision) {
    if (!timelineRevision) return fileName;
    return fileName + u'-' + uuidText(*timelineRevision) + QStringLiteral(".mp4");
}

bool isRenderOf(const QString& candidate, const QString& fileName) {
    return candidate == fileName || candidate.startsWith(fileName + u'-');
}

QString exportFolderName(const QUuid& thoughtRevision) { return uuidText(thoughtRevision); }

}  // namespace glimmet::captureNames
