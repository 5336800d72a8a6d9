#include "sharing/AgentDetails.h"

#include "editing/ClipPlayback.h"
#include "media/CompositionFrames.h"
#include "media/FrameConverter.h"
#include "platform/FileErrors.h"
#include "sharing/DetailSheet.h"
#include "sharing/MarkReference.h"
#include "store/ClipTimeline.h"
#include "store/StillDecoder.h"

#include <QColorSpace>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace glimmet {

namespace {

constexpr int kMarksPerPage = 3;
constexpr double kNeighbourOffset = 0.25;
constexpr std::int64_t kTimescale = 60000;

struct Neighbour {
    double offset;
    const char* caption;
    double x;
};
constexpr Neighbour kNeighbours[] = {{-kNeighbourOffset, "Before   ", 372}, {kNeighbourOffset, "After   ", 786}};
// Under the close-up of a recording row, from the row's top.
constexpr double kNeighbourCaptionDrop = 566;
constexpr double kNeighbourTop = 576;
constexpr double kNeighbourWidth = 390;
constexpr double kNeighbourHeight = 172;

// Pages whose pictures are gathered in one pass over a recording: the page being drawn and the ones
// after it, whose pictures can come first when their marks lie close together. Pages further on wait
// for a later pass, so what is held stays a few pages' worth however many marks there are.
constexpr qsizetype kPagesGathered = 6;

struct Page {
    qsizetype start = 0;
    qsizetype stop = 0;
    QString path;
};

// A picture a recording page takes from the movie: a mark's row picture, or the frame a quarter second
// before or after it.
struct FrameUse {
    std::int64_t tick = 0;
    qsizetype page = 0;  // among the pages being drawn
    qsizetype position = 0;
    int neighbour = -1;  // in kNeighbours, -1 for the row picture
    bool done = false;
};

// What a use draws, cut from its frame as soon as the frame is decoded and shrunk to its box, so no
// frame is kept for a page drawn later.
struct Piece {
    const FrameUse* use = nullptr;
    DetailSheet::Shown shown;  // a neighbour's has only its close-up
};

// The pixels a part of `region`'s size is made at to be shown in `box`: its fitted size rounded up,
// and when it shrinks to an even width, which the scaler makes several times faster than an odd one.
// The boxes are of even widths, so the picture stays inside its box, at most a pixel wider.
QSize pixelsFor(QSizeF region, QSizeF box) {
    const QSizeF fitted = DetailSheet::fitted(region, box);
    QSize pixels(std::max(1, int(std::ceil(fitted.width() - 1e-6))),
                 std::max(1, int(std::ceil(fitted.height() - 1e-6))));
    if (pixels.width() % 2 && pixels.width() < region.width()) pixels.rwidth() += 1;
    return pixels;
}

// Draws the new pages of a recording from one forward pass over its frames; a page is saved as soon
// as its last piece is in.
class RecordingSheets {
public:
    RecordingSheets(const ClipPlayback& clip, const QList<MarkReference>& references, const QStringList& lines,
                    double lower, double end, const CancelToken& cancel)
        : m_clip(clip), m_references(references), m_lines(lines), m_lower(lower), m_end(end), m_cancel(cancel) {}

    Result<void> draw(const QList<Page>& pages) {
        m_pages = pages;
        m_remaining.assign(size_t(pages.size()), 0);
        for (qsizetype p = 0; p < pages.size(); ++p) {
            for (qsizetype i = pages[p].start; i < pages[p].stop; ++i) {
                const double t = m_references[i].time;
                m_uses.push_back({ticks(t), p, i});
                for (int n = 0; n < 2; ++n)
                    if (shown(t + kNeighbours[n].offset)) m_uses.push_back({ticks(t + kNeighbours[n].offset), p, i, n});
            }
        }
        for (const FrameUse& use : m_uses) ++m_remaining[size_t(use.page)];
        std::stable_sort(m_uses.begin(), m_uses.end(),
                         [](const FrameUse& a, const FrameUse& b) { return a.tick < b.tick; });
        if (const Result<void> begun = beginPage(); !begun) return begun;
        while (m_current < m_pages.size()) {
            if (m_cancel.isCancelled()) return fileErrors::cancelled();
            // The earliest picture still wanted by a page being gathered; earlier than the last one read
            // only when a page just joined, whose pictures were passed over, and then the reader seeks back.
            const qsizetype limit = m_current + kPagesGathered;
            while (m_first < m_uses.size() && m_uses[m_first].done) ++m_first;
            size_t next = m_first;
            while (next < m_uses.size() && (m_uses[next].done || m_uses[next].page >= limit)) ++next;
            if (next == m_uses.size()) return fileErrors::corruptFile();
            const std::int64_t tick = m_uses[next].tick;
            Result<media::VideoFrame> frame = frameAt(tick);
            if (!frame) return frame.failure();
            for (size_t u = next; u < m_uses.size() && m_uses[u].tick == tick; ++u) {
                FrameUse& use = m_uses[u];
                if (use.done || use.page >= limit) continue;
                Result<Piece> piece = cut(*frame, use);
                if (!piece) return piece.failure();
                use.done = true;
                --m_remaining[size_t(use.page)];
                if (use.page == m_current) {
                    if (const Result<void> drawn = place(*piece); !drawn) return drawn;
                } else {
                    m_held[use.page].push_back(std::move(*piece));
                }
            }
            if (const Result<void> saved = savePagesDone(); !saved) return saved;
        }
        return {};
    }

private:
    std::int64_t ticks(double t) const { return std::int64_t(std::llround((m_lower + t) * kTimescale)); }
    bool shown(double t) const { return t >= 0 && t < m_end - m_lower; }

    Result<media::VideoFrame> frameAt(std::int64_t tick) {
        if (!m_frames) {
            // One decoding thread: the pass reads every frame once, and more threads would only add
            // their own work and the frames each keeps.
            auto opened = media::CompositionFrames::open(m_clip.composition, m_cancel, 1);
            if (!opened) return opened.failure();
            m_frames = std::move(opened.value());
            // Pictures between the wanted ones are then passed over where nothing is predicted from them.
            std::vector<media::MediaTime> wanted;
            wanted.reserve(m_uses.size());
            for (const FrameUse& use : m_uses) wanted.push_back(media::MediaTime::fraction(use.tick, kTimescale));
            if (const Result<void> told = m_frames->expect(wanted); !told) return told.failure();
        }
        auto frame = m_frames->frameAt(media::MediaTime::fraction(tick, kTimescale));
        if (!frame) return frame.failure();
        return m_sizer.convert(*frame, m_clip.size, frame->format());
    }

    Result<Piece> cut(const media::VideoFrame& frame, const FrameUse& use) {
        const QRect crop = m_references[use.position].crop(m_clip.size);
        const QRect inside = crop.intersected(QRect(QPoint(), frame.size()));
        Piece piece{&use, {QImage(), m_clip.size, QImage(), inside.size()}};
        if (use.neighbour >= 0) {
            if (inside.isEmpty()) return fileErrors::corruptFile();
            auto closeUp = m_neighbours.toImage(frame, inside, pixelsFor(inside.size(), kNeighbourBox));
            if (!closeUp) return closeUp.failure();
            piece.shown.closeUp = std::move(*closeUp);
            return piece;
        }
        auto whole = m_wholes.toImage(frame, QRect(QPoint(), frame.size()),
                                      pixelsFor(m_clip.size, DetailSheet::pictureBox(true)));
        if (!whole) return whole.failure();
        piece.shown.whole = std::move(*whole);
        // A crop outside the picture is the sheet's to refuse, once the rest of the row is drawn.
        if (!inside.isEmpty()) {
            auto closeUp = m_closeUps.toImage(frame, inside, pixelsFor(inside.size(), DetailSheet::kCloseUpBox));
            if (!closeUp) return closeUp.failure();
            piece.shown.closeUp = std::move(*closeUp);
        }
        return piece;
    }

    Result<void> place(const Piece& piece) {
        const FrameUse& use = *piece.use;
        const MarkReference& reference = m_references[use.position];
        const int row = int(use.position - m_pages[m_current].start);
        if (use.neighbour < 0)
            return m_sheet->draw(row, m_lines[use.position], piece.shown, reference.crop(m_clip.size), reference);
        const Neighbour& n = kNeighbours[use.neighbour];
        const double top = m_sheet->rowTop(row);
        m_sheet->caption(QString::fromLatin1(n.caption) + MarkReference::timestamp(reference.time + n.offset),
                         {n.x, top + kNeighbourCaptionDrop});
        // At the whole pixels it was made at, which is its fitted size to within a pixel: a fraction
        // less would have the painter resample all of it.
        m_sheet->fit(piece.shown.closeUp, QRectF(QPointF(n.x, top + kNeighbourTop), kNeighbourBox));
        return {};
    }

    Result<void> beginPage() {
        if (m_current >= m_pages.size()) return {};
        Result<DetailSheet> made =
            DetailSheet::make(int(m_pages[m_current].stop - m_pages[m_current].start), true, std::move(m_spare));
        if (!made) return made.failure();
        m_sheet = std::move(made.value());
        const auto held = m_held.find(m_current);
        if (held == m_held.end()) return {};
        for (const Piece& piece : held->second)
            if (const Result<void> drawn = place(piece); !drawn) return drawn;
        m_held.erase(held);
        return {};
    }

    // Saves the page being drawn once all its pieces are in, and every page after it whose pieces were
    // all held.
    Result<void> savePagesDone() {
        while (m_current < m_pages.size() && m_remaining[size_t(m_current)] == 0) {
            if (const Result<void> saved = m_sheet->save(m_pages[m_current].path); !saved) return saved;
            m_spare = std::move(*m_sheet).release();
            m_sheet.reset();
            ++m_current;
            if (const Result<void> begun = beginPage(); !begun) return begun;
        }
        return {};
    }

    static constexpr QSizeF kNeighbourBox{kNeighbourWidth, kNeighbourHeight};

    const ClipPlayback& m_clip;
    const QList<MarkReference>& m_references;
    const QStringList& m_lines;
    double m_lower;
    double m_end;
    CancelToken m_cancel;
    QList<Page> m_pages;
    std::vector<FrameUse> m_uses;
    std::vector<int> m_remaining;
    size_t m_first = 0;
    qsizetype m_current = 0;
    std::optional<DetailSheet> m_sheet;
    QImage m_spare;  // the last page's bitmap, for the next
    std::map<qsizetype, std::vector<Piece>> m_held;
    std::unique_ptr<media::CompositionFrames> m_frames;
    media::FrameConverter m_sizer, m_wholes, m_closeUps, m_neighbours;
};

}  // namespace

QString AgentDetails::label(qsizetype position) {
    const QString letter(QChar(u'A' + char16_t(position % 26)));
    return position < 26 ? letter : letter + QString::number(position / 26 + 1);
}

Result<AgentDetails> AgentDetails::make(const QString& source, const QString& exported, const CancelToken& cancel) {
    const Result<ClipTimeline> loaded = ClipTimeline::load(source);
    if (!loaded) return loaded.failure();
    const ClipTimeline& timeline = *loaded;
    if (timeline.marks.isEmpty()) return AgentDetails{};

    const QString extension = QFileInfo(source).suffix();
    const bool timed = extension == u"mp4" || !timeline.voice.isEmpty();
    const bool still = extension == u"png";
    const double lower = timed ? timeline.trimStart.value_or(0) : 0;

    QImage picture;
    std::optional<ClipPlayback> clip;
    QSizeF size;
    double end = std::numeric_limits<double>::infinity();
    if (still) {
        std::optional<QImage> decoded = StillDecoder::decode(source);
        if (!decoded) return fileErrors::corruptFile();
        picture = std::move(*decoded);
        // The page is plain sRGB: a phone's Display P3 picture is converted, not pasted in as if it were sRGB.
        if (picture.colorSpace().isValid() && picture.colorSpace() != QColorSpace(QColorSpace::SRgb))
            picture.convertToColorSpace(QColorSpace::SRgb);
        size = picture.size();
        if (timed) {
            double held = 0;
            for (const ClipTimeline::Hold& hold : timeline.holds.value_or(QList<ClipTimeline::Hold>()))
                held += hold.duration;
            end = timeline.trimEnd.value_or(held + 1.0 / 30);
        }
    } else {
        Result<ClipPlayback> composed = ClipPlayback::load(source, false, cancel);
        if (!composed) return composed.failure();
        clip = std::move(composed.value());
        end = std::min(clip->duration, timeline.trimEnd.value_or(clip->duration));
        size = clip->size;
    }
    if (!(end > lower)) return AgentDetails{};

    QList<MarkReference> references;
    for (const ClipTimeline::Mark& mark : timeline.marks) {
        if (!timed && mark.end) continue;
        if (auto reference = MarkReference::make(mark, lower, end, size)) references.append(std::move(*reference));
    }
    MarkReference::sortByTime(references);
    if (references.isEmpty()) return AgentDetails{};

    const QFileInfo exportedFile(exported);
    AgentDetails details;
    details.references.append(exportedFile.fileName() + QStringLiteral(" · ") +
                              QString::number(std::int64_t(size.width())) + u'×' +
                              QString::number(std::int64_t(size.height())) + QStringLiteral(" px from top left"));
    QStringList lines;
    QList<Page> drawn;
    for (qsizetype start = 0; start < references.size(); start += kMarksPerPage) {
        const qsizetype stop = std::min<qsizetype>(start + kMarksPerPage, references.size());
        const QString name = exportedFile.completeBaseName() + QStringLiteral("-details-") +
                             QString::number(start / kMarksPerPage + 1) + QStringLiteral(".png");
        const QString path = exportedFile.absolutePath() + u'/' + name;
        details.references.append(name);
        if (!QFileInfo::exists(path)) drawn.append({start, stop, path});
        for (qsizetype i = start; i < stop; ++i) {
            if (cancel.isCancelled()) return fileErrors::cancelled();
            lines.append(label(i) + QStringLiteral("   ") + references[i].description(size, timed));
            details.references.append(lines.last());
        }
        details.files.append(path);
    }

    if (clip) {
        if (const Result<void> done = RecordingSheets(*clip, references, lines, lower, end, cancel).draw(drawn); !done)
            return done.failure();
        return details;
    }
    for (const Page& page : std::as_const(drawn)) {
        Result<DetailSheet> made = DetailSheet::make(int(page.stop - page.start), false);
        if (!made) return made.failure();
        DetailSheet& sheet = made.value();
        for (qsizetype i = page.start; i < page.stop; ++i) {
            if (cancel.isCancelled()) return fileErrors::cancelled();
            const MarkReference& reference = references[i];
            if (const Result<void> row =
                    sheet.draw(int(i - page.start), lines[i], picture, reference.crop(size), reference);
                !row)
                return row.failure();
        }
        if (const Result<void> saved = sheet.save(page.path); !saved) return saved.failure();
    }
    return details;
}

}  // namespace glimmet
