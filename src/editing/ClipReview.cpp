#include "editing/ClipReview.h"

#include "editing/ClipEditor.h"
#include "editing/InkInput.h"
#include "editing/PanelFrame.h"
#include "editing/PreviewContent.h"
#include "editing/ProgressSpinner.h"
#include "editing/RecordingTimeline.h"
#include "kit/ContentUnavailable.h"
#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "media/ClipPlayer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdint>
#include <utility>

namespace glimmet {

ClipReview::Content ClipReview::content(bool failed, QSize size) {
    if (failed) return Content::failed;
    if (size.width() > 0) return Content::movie;
    return Content::progress;
}

QString ClipReview::formatClock(double seconds) {
    const double s = std::floor(seconds);
    // Not a number and out-of-range values read as nothing played.
    const std::int64_t n = s > 0 && s < 9.0e18 ? static_cast<std::int64_t>(s) : 0;
    return QString::asprintf("%lld:%02lld", static_cast<long long>(n / 60), static_cast<long long>(n % 60));
}

ClipReview::ClipReview(ClipEditor* editor, bool narrating, QWidget* parent)
    : QWidget(parent),
      m_editor(editor),
      m_narrating(narrating),
      m_narratingAmount(narrating ? 1 : 0),
      m_spinner(new ProgressSpinner(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(&m_narratingAmount, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    if (m_editor) {
        for (auto signal : {&ClipEditor::failedChanged, &ClipEditor::sizeChanged, &ClipEditor::showMarksChanged,
                            &ClipEditor::readyChanged, &ClipEditor::narrationChanged, &ClipEditor::playingChanged})
            connect(m_editor, signal, this, &ClipReview::refresh);
        // The marks follow the playhead; without marks the layer has nothing new to show.
        connect(m_editor, &ClipEditor::positionChanged, this, [this] {
            if (m_inkLayer && !m_editor->ink().marks().isEmpty()) m_inkLayer->update();
        });
        if (media::ClipPlayer* player = m_editor->player().picture())
            connect(player, &media::ClipPlayer::frameChanged, this, &ClipReview::takeFrame);
        takeFrame();
    }
    refresh();
}

ClipReview::~ClipReview() = default;

void ClipReview::setNarrating(bool narrating) {
    if (narrating == m_narrating) return;
    m_narrating = narrating;
    m_narratingAmount.animateTo(narrating ? 1 : 0, Animation::easeOut(0.2));
    refresh();
}

ClipReview::Content ClipReview::content() const {
    if (!m_editor) return Content::progress;
    return content(m_editor->failed(), m_editor->size());
}

QRectF ClipReview::panelRect() const {
    const QRectF room = QRectF(rect()).adjusted(0, 0, 0, -PanelFrame::kShadowY);
    if (content() != Content::movie) return room;
    return PanelFrame::aspectFit(room, m_editor->size());
}

// A new item starts without a picture; the last one stays until the new item shows its own.
void ClipReview::takeFrame() {
    media::ClipPlayer* player = m_editor ? m_editor->player().picture() : nullptr;
    if (!player || player->frame().isNull()) return;
    const QRectF panel = panelRect();
    const QRect whole = panel.toAlignedRect();
    const qreal ratio = devicePixelRatioF();
    // A picture of the panel's pixels drawn one to one over the last such one repaints only where it
    // differs (and what lies over there), a pixel wider for the panel's fractional place.
    const auto& change = player->frameChange();
    const bool inPlace = change && change->since == m_picture.cacheKey() && !m_picture.isNull() &&
                         oneToOne(panel, m_picture.size(), ratio);
    m_picture = player->frame();
    if (!inPlace) {
        // Only the picture changes: the shadow and the ground around it stay as they are.
        update(whole);
        return;
    }
    QRegion region;
    for (const QRect& part : change->region) {
        const QRectF at(panel.topLeft() + QPointF(part.topLeft()) / ratio, QSizeF(part.size()) / ratio);
        region += at.toAlignedRect().adjusted(-1, -1, 1, 1) & whole;
    }
    if (!region.isEmpty()) update(region);
}

bool ClipReview::oneToOne(const QRectF& panel, QSize picture, qreal ratio) {
    const QSizeF size = QSizeF(picture) / ratio;
    return !picture.isEmpty() && std::abs(size.width() - panel.width()) <= 1 / ratio &&
           std::abs(size.height() - panel.height()) <= 1 / ratio;
}

// The picture is made at the panel's size in the screen's pixels, so painting it is a copy and not a
// scale of the whole clip; never above the clip's own size, which the painter scales up.
QSize ClipReview::pictureSize() const {
    if (content() != Content::movie) return {};
    const QSize pixels = (panelRect().size() * devicePixelRatioF()).toSize();
    const QSize clip = m_editor->size();
    if (pixels.isEmpty() || pixels.width() >= clip.width() || pixels.height() >= clip.height()) return {};
    return pixels;
}

void ClipReview::refresh() {
    const Content shown = content();
    const bool movie = shown == Content::movie;
    // Without marks on show there is nothing to draw and nothing to draw on.
    const bool wantsInk = movie && m_editor->showMarks();
    if (m_inkLayer && !wantsInk) {
        // A stroke under way ends as it would if the layer left the screen, so the editor's stroke clock
        // stops and the mark is saved. Taken out first: the editor may call back into this refresh.
        InkInput* leaving = std::exchange(m_inkLayer, nullptr);
        leaving->leave();
        delete leaving;
    }
    if (wantsInk && !m_inkLayer) {
        m_inkLayer = new InkInput(&m_editor->ink(), this);
        connect(m_inkLayer, &InkInput::began, m_editor, &ClipEditor::beginStroke);
        connect(m_inkLayer, &InkInput::changed, m_editor, &ClipEditor::endStroke);
        m_inkLayer->show();
    }
    // Over the movie only, each time with fresh drag state.
    if (m_timeline && !movie) {
        delete m_timeline;
        m_timeline = nullptr;
    }
    if (movie && !m_timeline) {
        m_timeline = new RecordingTimeline(m_editor, m_narrating, this);
    }
    if (m_timeline) m_timeline->setNarrating(m_narrating);
    if (m_inkLayer) {
        // Under the strip, which passes the pointer through outside its panel.
        m_inkLayer->lower();
        m_inkLayer->setNarrating(m_editor->speaking());
        m_inkLayer->setPlaybackActive(m_editor->playing());
        m_inkLayer->setAttribute(Qt::WA_TransparentForMouseEvents, !m_editor->ready());
    }
    layoutLayers();
    m_spinner->setRunning(shown == Content::progress);
    setAccessibleName(shown == Content::failed ? kFailure : QString());
    update();
}

void ClipReview::layoutLayers() {
    const QRect fitted = panelRect().toAlignedRect();
    if (m_inkLayer) m_inkLayer->setGeometry(fitted);
    if (m_timeline) m_timeline->setGeometry(fitted);
    if (media::ClipPlayer* player = m_editor ? m_editor->player().picture() : nullptr)
        player->setPictureSize(pictureSize());
}

void ClipReview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutLayers();
}

void ClipReview::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF panel = panelRect();
    if (panel.isEmpty()) return;
    const QPainterPath& shape = m_shape.rounded(panel, PanelFrame::kRadius);
    // The movie's panel is opaque: black under a picture of its own aspect.
    m_chrome.paintShadow(painter, panel, event->region(), content() == Content::movie);

    switch (content()) {
        case Content::failed:
            painter.save();
            painter.setClipPath(shape);
            painter.fillPath(shape, QColor(0, 0, 0, int(std::lround(255 * 0.5))));
            ContentUnavailable::paint(painter, panel, kFailureSymbol, kFailure, this);
            painter.restore();
            break;
        case Content::movie: paintPicture(painter, panel, shape, event->region()); break;
        case Content::progress:
            painter.save();
            painter.setClipPath(shape);
            m_spinner->paint(painter, panel.center());
            painter.restore();
            break;
    }

    const PreviewBorder drawn =
        blendBorders(previewBorder(false, false), previewBorder(true, false), m_narratingAmount.value());
    m_chrome.paintBorder(painter, panel, event->region(), drawn.color, drawn.width);
}

}  // namespace glimmet

namespace glimmet {

void ClipReview::paintPicture(QPainter& painter, const QRectF& panel, const QPainterPath& shape,
                              const QRegion& region) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QRectF fitted = PanelFrame::aspectFit(panel, m_picture.size());
    // A picture made for these pixels lands on them one to one: no filtering, no ground beneath.
    if (!m_picture.isNull() && oneToOne(panel, m_picture.size(), ratio)) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Thirty times a second: a copy inside, the rounded clip only at the edge.
        PanelFrame::drawClipped(painter, panel, shape, m_picture, panel.topLeft(), region);
        return;
    }
    painter.save();
    painter.setClipPath(shape);
    painter.fillPath(shape, Qt::black);
    if (!m_picture.isNull()) painter.drawImage(fitted, m_picture);
    painter.restore();
}

}  // namespace glimmet
