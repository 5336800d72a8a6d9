#pragma once

#include "store/ClipTimeline.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace glimmet {

// Reads the JSON of a timeline sidecar straight into a ClipTimeline in one pass, without building a
// JSON document first: a sidecar of hundreds of thousands of marks would take seconds and gigabytes
// as a document. Accepts exactly what a JSON parser accepts (the last of repeated keys counts) and
// checks the timeline's shape as it goes; numbers are kept exactly as written.
class SidecarReader {
public:
    explicit SidecarReader(const QByteArray& bytes);

    // The timeline, or none with `why()` saying what is wrong.
    std::optional<ClipTimeline> read();
    const QString& why() const { return m_why; }

private:
    // A value of the timeline's shape, or why the one written there does not fit.
    template <typename T>
    struct Field {
        bool seen = false;
        std::optional<T> value;
        const char* wrong = nullptr;
    };

    void skipSpace();
    bool take(char c);
    bool literal(std::string_view word);
    bool isNull() const;
    bool isNumber() const;
    // Each of these reads one value and returns false only when the text is not JSON there; a value of
    // the wrong shape is recorded and read past.
    bool skipValue();
    bool number(double& out);
    bool string(QString* decoded, std::string_view* raw);
    // A number into `out`, or null for none when `nullable`; anything else sets `wrong`.
    bool numberOrWrong(std::optional<double>& out, bool nullable, bool& wrong);
    bool optionalTime(Field<double>& field);
    template <typename T, typename Element>
    bool list(Field<QList<T>>& field, bool nullable, const char* notAList, Element element);
    bool point(QPointF& out, const char*& wrong);
    bool sample(ClipTimeline::Sample& out, const char*& wrong);
    bool mark(ClipTimeline::Mark& out, const char*& wrong);
    bool hold(ClipTimeline::Hold& out, const char*& wrong);
    bool voice(ClipTimeline::Voice& out, const char*& wrong);
    // Walk the members of an object (`member` gets each key, the cursor at its value) or the elements
    // of an array.
    template <typename Member>
    bool members(Member member);
    template <typename Element>
    bool elements(Element element);

    const char* m_at;
    const char* m_end;
    int m_depth = 0;
    QString m_why;
    // An escaped key, decoded.
    std::string m_keyBuffer;
};

}  // namespace glimmet
