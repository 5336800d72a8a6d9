#include "store/ThoughtFiles.h"

#include "platform/SafeName.h"
#include "store/CaptureNames.h"
#include "store/SidecarVoices.h"

#include <QFileInfo>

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

void registerThoughtFiles(const QString& root, const Thought& thought, QSet<QString>& names,
                          QStringList* unreadTakePrefixes) {
    registerCaptureNames(thought, names);
    for (const QString& entry : thought.files) {
        const auto name = bareFileName(entry);
        if (!name) continue;
        const auto voices = sidecarVoices::of(root + u'/' + *name);
        // While a sidecar set aside unread is there, the takes it may name are unknown too.
        const auto aside = captureNames::unreadableSidecarName(*name);
        if (unreadTakePrefixes && aside && QFileInfo::exists(root + u'/' + *aside))
            unreadTakePrefixes->append(captureNames::baseName(*name) + QStringLiteral("-voice-"));
        if (voices) {
            for (const QString& file : *voices)
                if (const auto take = bareFileName(file)) names.insert(*take);
        } else if (unreadTakePrefixes) {
            unreadTakePrefixes->append(captureNames::baseName(*name) + QStringLiteral("-voice-"));
        }
    }
}

bool startsWithAny(const QString& name, const QStringList& prefixes) {
    for (const QString& prefix : prefixes)
        if (name.startsWith(prefix)) return true;
    return false;
}

}  // namespace glimmet::thoughtFiles
