/*
 * Builds and recognises the names of the files that belong to a capture or an export. Most
 * builders pass through one check that both the capture's name and the result are safe bare names,
 * and give none otherwise. The recognisers look at text only and never at the disk, so each has to
 * stay in step with the builder of the same kind.
 */
#include "store/CaptureNames.h"

#include "platform/SafeName.h"
#include "platform/Uuid.h"

namespace glimmet::captureNames {

namespace {

// Only a bare capture name derives anything, and only into a name that is bare and allowed itself.
std::optional<QString> derived(const QString& fileName, const QString& name) {
    if (!isSafeBareName(fileName) || !isSafeBareName(name)) return std::nullopt;
    return name;
}

}  // namespace

QString baseName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "a.b.png" gives "a.b", while ".png" and "a" come back whole, so the result is empty only for
    // an empty name.
    return dot > 0 ? fileName.left(dot) : fileName;
}

std::optional<QString> sidecarName(const QString& fileName) {
    return derived(fileName, baseName(fileName) + QStringLiteral(".json"));
}

std::optional<QString> unreadableSidecarName(const QString& fileName) {
    return derived(fileName, baseName(fileName) + QStringLiteral(".json.unreadable"));
}

std::optional<QString> stillFrameMovieName(const QString& fileName) {
    // The full name is kept, so the movie of "a.png" cannot collide with a capture called "a.mp4".
    return derived(fileName, fileName + QStringLiteral(".mp4"));
}

std::optional<QString> voiceTakeName(const QString& fileName, const QUuid& take) {
    return derived(fileName, baseName(fileName) + QStringLiteral("-voice-") + uuidText(take) + QStringLiteral(".wav"));
}

bool isVoiceTakeOf(const QString& candidate, const QString& fileName) {
    // Built on the base name, so "a.png" and "a.mp4" both claim the same takes.
    const QString prefix = baseName(fileName) + QStringLiteral("-voice-");
    if (!candidate.startsWith(prefix) || !candidate.endsWith(u".wav")) return false;
    // The 4 is the length of ".wav".
    const QString middle = candidate.mid(prefix.size(), candidate.size() - prefix.size() - 4);
    return parseUuid(middle).has_value();
}

std::optional<QString> renderedName(const QString& fileName, const std::optional<QUuid>& timelineRevision) {
    if (!timelineRevision) return derived(fileName, fileName);
    return derived(fileName, fileName + u'-' + uuidText(*timelineRevision) + QStringLiteral(".mp4"));
}

bool isRenderOf(const QString& candidate, const QString& fileName) {
    return candidate == fileName || candidate.startsWith(fileName + u'-');
}

QString exportFolderName(const QUuid& thoughtRevision) { return uuidText(thoughtRevision); }

namespace {
constexpr QLatin1String kPartial(".partial");
}  // namespace

QString exportTemporaryName(const QUuid& write) { return QLatin1Char('.') + uuidText(write) + kPartial; }

bool isExportTemporaryName(const QString& candidate) {
    if (!candidate.startsWith(u'.') || !candidate.endsWith(kPartial)) return false;
    // For a bare ".partial" this length is -1, which mid() takes as the rest; its seven letters
    // then fail the length test.
    const QString id = candidate.mid(1, candidate.size() - 1 - kPartial.size());
    // The length of 36 admits only the form without braces, which QUuid would otherwise accept
    // too.
    return id.size() == 36 && !QUuid::fromString(id).isNull();
}

}  // namespace glimmet::captureNames
