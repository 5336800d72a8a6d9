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
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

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

// The pictures of a composed recording, as shown, by clip tick. Holds only the frames of the page being
// drawn: a capture with hundreds of marks would otherwise keep thousands of full-size frames.
class RecordingFrames {
public:
    RecordingFrames(const media::Composition& composition, QSize size, CancelToken cancel)
        : m_composition(composition), m_size(size), m_cancel(std::move(cancel)) {}

    // Fetches the page's frames in ascending order, dropping the previous page's.
    Result<void> fetchPage(const QSet<std::int64_t>& ticks) {
        m_page.clear();
        QList<std::int64_t> ordered(ticks.begin(), ticks.end());
        std::sort(ordered.begin(), ordered.end());
        for (const std::int64_t tick : ordered) {
            if (m_cancel.isCancelled()) return fileErrors::cancelled();
            Result<QImage> frame = read(tick);
            if (!frame) return frame.failure();
            m_page.insert(tick, std::move(frame.value()));
        }
        return {};
    }

    Result<QImage> at(std::int64_t tick) {
        if (const auto held = m_page.constFind(tick); held != m_page.constEnd()) return *held;
        return read(tick);
    }

private:
    Result<QImage> read(std::int64_t tick) {
        if (!m_frames) {
            auto opened = media::CompositionFrames::open(m_composition, m_cancel);
            if (!opened) return opened.failure();
            m_frames = std::move(opened.value());
        }
        auto frame = m_frames->frameAt(media::MediaTime::fraction(tick, kTimescale));
        if (!frame) return frame.failure();
        auto shown = m_converter.convert(*frame, m_size, frame->format());
        if (!shown) return shown.failure();
        return m_converter.toImage(*shown, QImage::Format_RGB32);
    }

    media::Composition m_composition;
    QSize m_size;
    CancelToken m_cancel;
    std::unique_ptr<media::CompositionFrames> m_frames;
    media::FrameConverter m_converter;
    QMap<std::int64_t, QImage> m_page;
};

QImage cut(const QImage& image, const QRect& crop) {
    const QRect inside = crop.intersected(image.rect());
    return inside.isEmpty() ? QImage() : image.copy(inside);
}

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

    const auto ticks = [lower](double t) { return std::int64_t(std::llround((lower + t) * kTimescale)); };
    const auto shown = [&](double t) { return t >= 0 && t < end - lower; };
    std::optional<RecordingFrames> frames;
    if (clip) frames.emplace(clip->composition, clip->size, cancel);

    const QFileInfo exportedFile(exported);
    AgentDetails details;
    details.references.append(exportedFile.fileName() + QStringLiteral(" · ") +
                              QString::number(std::int64_t(size.width())) + u'×' +
                              QString::number(std::int64_t(size.height())) + QStringLiteral(" px from top left"));

    for (qsizetype start = 0; start < references.size(); start += kMarksPerPage) {
        const qsizetype stop = std::min<qsizetype>(start + kMarksPerPage, references.size());
        const QString name = exportedFile.completeBaseName() + QStringLiteral("-details-") +
                             QString::number(start / kMarksPerPage + 1) + QStringLiteral(".png");
        const QString path = exportedFile.absolutePath() + u'/' + name;
        details.references.append(name);
        const bool draw = !QFileInfo::exists(path);

        std::optional<DetailSheet> sheet;
        if (draw) {
            Result<DetailSheet> made = DetailSheet::make(int(stop - start), clip.has_value());
            if (!made) return made.failure();
            sheet = std::move(made.value());
            if (frames) {
                QSet<std::int64_t> wanted;
                for (qsizetype i = start; i < stop; ++i) {
                    const double t = references[i].time;
                    wanted.insert(ticks(t));
                    for (const Neighbour& n : kNeighbours)
                        if (shown(t + n.offset)) wanted.insert(ticks(t + n.offset));
                }
                if (const Result<void> fetched = frames->fetchPage(wanted); !fetched) return fetched.failure();
            }
        }

        for (qsizetype i = start; i < stop; ++i) {
            if (cancel.isCancelled()) return fileErrors::cancelled();
            const MarkReference& reference = references[i];
            const QString line = label(i) + QStringLiteral("   ") + reference.description(size, timed);
            details.references.append(line);
            if (!sheet) continue;

            const int row = int(i - start);
            QImage rowPicture = picture;
            if (frames) {
                Result<QImage> frame = frames->at(ticks(reference.time));
                if (!frame) return frame.failure();
                rowPicture = std::move(frame.value());
            }
            const QRect crop = reference.crop(size);
            if (const Result<void> drawn = sheet->draw(row, line, rowPicture, crop, reference); !drawn)
                return drawn.failure();
            if (!frames) continue;
            const double top = sheet->rowTop(row);
            for (const Neighbour& n : kNeighbours) {
                const double t = reference.time + n.offset;
                if (!shown(t)) continue;
                Result<QImage> frame = frames->at(ticks(t));
                if (!frame) return frame.failure();
                const QImage closeUp = cut(*frame, crop);
                if (closeUp.isNull()) return fileErrors::corruptFile();
                sheet->caption(QString::fromLatin1(n.caption) + MarkReference::timestamp(t),
                               {n.x, top + kNeighbourCaptionDrop});
                sheet->fit(closeUp, QRectF(n.x, top + kNeighbourTop, kNeighbourWidth, kNeighbourHeight));
            }
        }

        if (sheet)
            if (const Result<void> saved = sheet->save(path); !saved) return saved.failure();
        details.files.append(path);
    }
    return details;
}

}  // namespace glimmet
