#pragma once

#include "platform/Date.h"
#include "platform/Result.h"
#include "store/ThoughtBucket.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace glimmet {

// One kept capture group: files of the Captures folder with a note, a bucket and a few dates.
struct Thought {
    // A new thought: fresh id and revision, created now.
    Thought() = default;
    // Nil ids and a zero date, for readers that fill every field themselves.
    struct Blank {};
    explicit Thought(Blank) : id(), created(), revision() {}

    QUuid id = QUuid::createUuid();
    Date created = Date::now();
    QString note;
    QStringList files;
    QStringList voice;
    ThoughtBucket bucket = ThoughtBucket::shelf;
    std::optional<Date> sharedAt;
    std::optional<Date> trashedAt;
    std::optional<ThoughtBucket> previousBucket;
    QUuid revision = QUuid::createUuid();

    // The card title when nothing better applies: the note's first line, else a name from the files.
    QString title() const;

    bool operator==(const Thought&) const = default;
};

// The tolerant reader of one manifest object; `now` stands in for a missing "created".
Result<Thought> thoughtFromJson(const QJsonValue& value, Date now);
// Appends the thought as one compact JSON object; optional keys only when they hold a value.
void appendThoughtJson(QByteArray& out, const Thought& thought);

}  // namespace glimmet

Q_DECLARE_METATYPE(glimmet::Thought)
