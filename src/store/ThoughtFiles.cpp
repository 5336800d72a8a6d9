#include "store/ThoughtFiles.h"

#include "platform/SafeName.h"
#include "store/CaptureNames.h"
#include "store/SidecarVoices.h"

namespace glimmet::thoughtFiles {

void registerCaptureNames(const Thought& thought, QSet<QString>& names) {
    for (const QString& entry : thought.files) {
        const auto name = bareFileName(entry);
        if (!name) continue;
        names.insert(*name);
        if (const auto sidecar = captureNames::sidecarName(*name)) names.insert(*sidecar);
        if (const auto movie = captureNames::stillFrameMovieName(*name)) names.insert(*movie);
        if (const auto aside = captureNames::unreadableSidecarName(*name)) names.insert(*aside);
    }
    for (const QString& memo : thought.voice)
        if (const auto name = bareFileName(memo)) names.insert(*name);
}

void forEachOwnedName(const FolderListing& root, const Thought& thought,
                      const std::function<void(const QString&)>& owned, QStringList* unreadTakePrefixes) {
    for (const QString& entry : thought.files) {
        const auto name = bareFileName(entry);
        if (!name) continue;
        owned(*name);
        if (const auto sidecar = captureNames::sidecarName(*name)) owned(*sidecar);
        if (const auto movie = captureNames::stillFrameMovieName(*name)) owned(*movie);
        const auto aside = captureNames::unreadableSidecarName(*name);
        if (aside) owned(*aside);
        // While a sidecar set aside unread is there, the takes it may name are unknown too.
        if (unreadTakePrefixes && aside && root.find(*aside))
            unreadTakePrefixes->append(captureNames::baseName(*name) + QStringLiteral("-voice-"));
        if (const auto voices = sidecarVoices::of(root, *name)) {
            for (const QString& file : *voices)
                if (const auto take = bareFileName(file)) owned(*take);
        } else if (unreadTakePrefixes) {
            unreadTakePrefixes->append(captureNames::baseName(*name) + QStringLiteral("-voice-"));
        }
    }
    for (const QString& memo : thought.voice)
        if (const auto name = bareFileName(memo)) owned(*name);
}

void registerThoughtFiles(const FolderListing& root, const Thought& thought, QSet<QString>& names,
                          QStringList* unreadTakePrefixes) {
    forEachOwnedName(
        root, thought, [&names](const QString& name) { names.insert(name); }, unreadTakePrefixes);
}

bool startsWithAny(const QString& name, const QStringList& prefixes) {
    for (const QString& prefix : prefixes)
        if (name.startsWith(prefix)) return true;
    return false;
}

}  // namespace glimmet::thoughtFiles
