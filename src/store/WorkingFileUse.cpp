/*
 * Tells whether the thoughts handed to the constructor still use a file, render or export folder.
 * The constructor gathers what those thoughts name themselves; takes named only inside sidecars
 * are added by readSidecars, which usesRootFile calls once a name is not found in m_named.
 * usesRender and the other const questions answer from memory and never touch the disk.
 */
#include "store/WorkingFileUse.h"

#include "platform/SafeName.h"
#include "store/CaptureNames.h"
#include "store/ClipTimeline.h"
#include "store/ThoughtFiles.h"

#include <QFileInfo>

namespace glimmet {

WorkingFileUse::WorkingFileUse(QString root, const QList<Thought>& kept) : m_root(std::move(root)) {
    for (const Thought& t : kept) {
        for (const QString& file : t.files)
            if (const auto name = bareFileName(file)) m_captures.insert(*name);
        thoughtFiles::registerCaptureNames(t, m_named);
        m_revisions.insert(t.revision);
    }
}

bool WorkingFileUse::usesRootFile(const QString& name) {
    if (m_named.contains(name)) return true;
    readSidecars();
    if (m_narration->contains(name)) return true;
    // Errs towards keeping: a name that merely begins like such a take counts as used.
    for (const QString& prefix : m_unreadTakePrefixes)
        if (name.startsWith(prefix)) return true;
    return false;
}

bool WorkingFileUse::usesRender(const QString& entry) const {
    if (m_captures.contains(entry)) return true;
    // Every hyphen is tried because a capture name may hold hyphens itself: "a-b.png-x.png" is
    // looked up as "a", then as "a-b.png".
    for (qsizetype i = entry.indexOf(u'-'); i >= 0; i = entry.indexOf(u'-', i + 1))
        if (m_captures.contains(entry.left(i))) return true;
    return false;
}

void WorkingFileUse::readSidecars() {
    // An engaged set, even an empty one, marks the sidecars as read, so changes made to them later
    // go unseen.
    if (m_narration) return;
    m_narration.emplace();
    QSet<QString> sidecars;
    for (const QString& capture : m_captures) {
        const auto sidecar = captureNames::sidecarName(capture);
        if (!sidecar || sidecars.contains(*sidecar)) continue;
        sidecars.insert(*sidecar);
        const auto timeline = ClipTimeline::load(m_root + u'/' + capture);
        const auto aside = captureNames::unreadableSidecarName(capture);
        // A sidecar set aside unread may name takes of this capture that the new one does not.
        if (!timeline || (aside && QFileInfo::exists(m_root + u'/' + *aside)))
            m_unreadTakePrefixes.append(captureNames::baseName(capture) + QStringLiteral("-voice-"));
        if (!timeline) continue;
        for (const ClipTimeline::Voice& v : timeline->voice)
            if (const auto name = bareFileName(v.file)) m_narration->insert(*name);
    }
}

}  // namespace glimmet
