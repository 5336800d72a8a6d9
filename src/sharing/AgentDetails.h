#pragma once

#include "platform/CancelToken.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

namespace glimmet {

// What a coding agent is told about the marks of one exported capture: detail-sheet pages beside the
// export copy ("<stem>-details-<n>.png", three marks a page) and one reference line per mark, headed
// by a line naming the exported file and its pixel size.
struct AgentDetails {
    // The pages in page order.
    QStringList files;
    // The header, then for each page its file name followed by the lines of its marks.
    QStringList references;

    bool isEmpty() const { return files.isEmpty() && references.isEmpty(); }

    // The details of the capture at `source` (with its sidecar beside it), for its export copy at
    // `exported`. A capture without marks gives the empty result without its media being opened. A
    // page that already exists is listed but not drawn again. A recording's frames are read in one
    // pass, each cut at once into the small pieces its rows draw, so a capture with hundreds of marks
    // holds no frames and only a few pages' pieces. Fails with the sidecar's, the media's or the
    // page's error, or the cancellation error. Any thread; pages saved before a failure stay.
    static Result<AgentDetails> make(const QString& source, const QString& exported, const CancelToken& cancel = {});

    // A…Z for the first 26 marks, then A2…Z2, A3 and so on.
    static QString label(qsizetype position);

    bool operator==(const AgentDetails&) const = default;
};

}  // namespace glimmet
