/*
 * Gives the store's tests a shelf with its inner calls opened up, and small builders for thoughts,
 * sidecars and file contents.
 */
#pragma once

#include "store/ThoughtShelf.h"

#include "support/TempFolder.h"

#include <QByteArray>
#include <QStringList>

// A store whose protected members the store's tests can reach.
class StoreTestShelf : public glimmet::ThoughtShelf {
public:
    using ThoughtShelf::jobs;
    using ThoughtShelf::measureStorage;
    using ThoughtShelf::persist;
    using ThoughtShelf::setThoughts;
    using ThoughtShelf::ThoughtShelf;
};

inline glimmet::Thought makeThought(glimmet::ThoughtBucket bucket, QStringList files, QStringList voice = {}) {
    glimmet::Thought t;
    t.bucket = bucket;
    t.files = std::move(files);
    t.voice = std::move(voice);
    return t;
}

// A sidecar naming the given narration files.
inline QByteArray sidecarWithVoices(const QStringList& files) {
    // Names go in unescaped, so they must hold no quote or backslash. An empty list gives
    // {"marks":[],"voice":[]}, as the comma is put before each entry but the first.
    QByteArray json = "{\"marks\":[],\"voice\":[";
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i) json += ',';
        json += "{\"start\":0,\"file\":\"" + files.at(i).toUtf8() + "\"}";
    }
    return json + "]}";
}

inline QByteArray bytes(int count) { return QByteArray(count, 'x'); }
