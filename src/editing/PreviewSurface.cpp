/*
 * Paints the device picture or a status card in a widget, and brings a direct stream's samples to
 * it from the capture thread. Setters and the preview's signals lead to refresh(), which asks
 * content() what to show, brings the stream layer, ink layer, accessible name and spinner into
 * line, and schedules a paint. paintEvent() asks content() again, so the choice isn't stored
 * between the two. The renderer's image and status cross threads and are guarded by its lock. A
 * stream layer must be detached from its preview's sink before m_preview changes.
 */
#include "editing/PreviewSurface.h"

#include "devices/preview/LivePreview.h"
#include "editing/InkInput.h"
#include "editing/PanelFrame.h"
#include "editing/ProgressSpinner.h"
#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitFont.h"
#include "kit/MotionSettings.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {

constexpr qreal kGlyphSize = 32;
constexpr qreal kStackSpacing = 10;
constexpr qreal kStackPadding = 20;
constexpr qreal kWaitingPadding = 24;
}  // namespace

// Holds one picture, not a queue: a sample that arrives before the last one was painted replaces
// it. m_lock guards m_image and m_status, as enqueue() runs on the capture thread while image() is
// read in painting.
class DirectSampleBufferLayerView::Renderer : public SampleBufferRenderer {
public:
    explicit Renderer(QWidget* view) : m_view(view) {}

    Status status() const override {
        std::lock_guard guard(m_lock);
        return m_status;
    }
    bool isReadyForMoreMediaData() const override { return true; }
    void enqueue(const VideoSample& sample) override {
        {
            std::lock_guard guard(m_lock);
            m_image = sample.image;
            m_status = Status::rendering;
        }
        // Posted after the inner scope has ended, so the lock isn't held while the event is
        // queued.
        repaint();
    }
    // Resets the status but keeps the image, so the last picture stays on screen;
    // flushRemovingDisplayedImage() is the one that clears it and repaints.
    void flush() override {
        std::lock_guard guard(m_lock);
        m_status = Status::unknown;
    }
    void flushRemovingDisplayedImage() override {
        {
            std::lock_guard guard(m_lock);
            m_image = QImage();
            m_status = Status::unknown;
        }
        repaint();
    }
    // Returns a QImage that shares the pixels, so the caller can paint from it without holding the
    // lock, even if a new sample replaces m_image meanwhile.
    QImage image() const {
        std::lock_guard guard(m_lock);
        return m_image;
    }

private:
    // Samples come from the capture thread; the view repaints on its own.
    void repaint() {
        // Queued with the view as context, so update() runs in the view's own thread; a QWidget
        // must not be touched from the capture thread.
        QMetaObject::invokeMethod(
            m_view,
            [view = m_view] {
                if (view) view->update();
            },
            Qt::QueuedConnection);
    }

    QPointer<QWidget> m_view;
    mutable std::mutex m_lock;
    QImage m_image;
    Status m_status = Status::unknown;
};

DirectSampleBufferLayerView::DirectSampleBufferLayerView(LiveSampleBufferSink& sink, QWidget* view)
    : m_sink(sink), m_renderer(std::make_shared<Renderer>(view)) {
    m_sink.attach(m_renderer);
}

// Doesn't detach from the sink; PreviewSurface::letGoOfStream() does that before it drops the
// layer.
DirectSampleBufferLayerView::~DirectSampleBufferLayerView() = default;

void DirectSampleBufferLayerView::update() { m_sink.attach(m_renderer); }

QImage DirectSampleBufferLayerView::image() const { return m_renderer->image(); }

PreviewSurface::PreviewSurface(LivePreview* preview, QString deviceName, std::optional<PreviewDelay> delay,
                               bool recording, std::optional<PreviewTake> take, bool capturing, QWidget* parent)
    : QWidget(parent),
      m_preview(preview),
      m_deviceName(std::move(deviceName)),
      m_delay(std::move(delay)),
      m_recording(recording),
      m_take(std::move(take)),
      m_capturing(capturing),
      m_spinner(new ProgressSpinner(this)),
      m_recordingAmount(recording ? 1 : 0),
      m_capturingAmount(capturing ? 1 : 0) {
    // The amounts affect just the border and the flash, which paintEvent() reads directly, so a
    // repaint is enough and refresh() isn't needed on each step. They start at their end values,
    // so a surface made during a recording is red at once.
    for (AnimatedValue* value : {&m_recordingAmount, &m_capturingAmount})
        connect(value, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    follow(m_preview);
    refresh();
}

PreviewSurface::~PreviewSurface() { letGoOfStream(); }

// Without a preview nothing is connected, and the surface then shows a frozen frame or a card.
// setPreview() must disconnect the old preview first, or its signals would go on refreshing this
// surface.
void PreviewSurface::follow(LivePreview* preview) {
    if (!preview) return;
    for (auto signal : {&LivePreview::frameChanged, &LivePreview::sizeChanged, &LivePreview::hasDirectStreamChanged,
                        &LivePreview::waitingChanged})
        connect(preview, signal, this, &PreviewSurface::refresh);
}

// Needs m_preview to still be the preview the layer was attached to. If that preview is already
// destroyed, the QPointer is null and just the layer is dropped.
void PreviewSurface::letGoOfStream() {
    // The sink holds the renderer weakly; detach so it lets go at once.
    if (m_direct && m_preview) m_preview->sampleSink().attach(nullptr);
    m_direct.reset();
}

LivePreview* PreviewSurface::preview() const { return m_preview; }

void PreviewSurface::setPreview(LivePreview* preview) {
    if (preview == m_preview) return;
    // Must come before m_preview is assigned: afterwards the detach would go to the new preview's
    // sink and leave the old one attached.
    letGoOfStream();
    if (m_preview) disconnect(m_preview, nullptr, this, nullptr);
    m_preview = preview;
    follow(m_preview);
    refresh();
}

void PreviewSurface::setDeviceName(const QString& name) {
    m_deviceName = name;
    refresh();
}

void PreviewSurface::setDelay(const std::optional<PreviewDelay>& delay) {
    m_delay = delay;
    refresh();
}

void PreviewSurface::setRecording(bool recording) {
    m_recording = recording;
    // The spring may run past its target; blendBorders() clamps the amount, so the border never
    // goes beyond its end looks.
    m_recordingAmount.animateTo(recording ? 1 : 0, Animation::spring(0.28, 0.84));
    refresh();
}

void PreviewSurface::setTake(const std::optional<PreviewTake>& take) {
    m_take = take;
    refresh();
}

void PreviewSurface::setCapturing(bool capturing) {
    m_capturing = capturing;
    m_capturingAmount.animateTo(capturing ? 1 : 0, Animation::easeOut(0.18));
    refresh();
}

// Without a preview the inputs keep their defaults: no frame, no stream, not waiting. With no take
// and no delay either, that gives the "Opening preview…" card.
PreviewContent PreviewSurface::content() const {
    PreviewInputs inputs;
    if (m_take) inputs.frozenFrame = m_take->frozenFrame;
    if (m_preview) {
        inputs.frame = m_preview->frame();
        inputs.hasDirectStream = m_preview->hasDirectStream();
        inputs.size = m_preview->size();
        inputs.waiting = m_preview->waiting();
    }
    inputs.delay = m_delay;
    inputs.deviceName = m_deviceName;
    return choosePreviewContent(inputs);
}

QRectF PreviewSurface::contentRect() const {
    const PreviewContent shown = content();
    // Leaves the shadow's 5 point drop free at the bottom. A 600×805 surface has a room of
    // 600×800, where a 1000×2000 picture gets 400×800, starting at x = 100.
    const QRectF room = QRectF(rect()).adjusted(0, 0, 0, -PanelFrame::kShadowY);
    if (shown.kind == PreviewContent::Kind::card) return room;
    return PanelFrame::aspectFit(room, shown.aspect);
}

// Safe to repeat with unchanged state: existing layers are kept and only brought up to date. The
// stream layer isn't dropped when the content turns to a picture or card; it stays attached until
// letGoOfStream().
void PreviewSurface::refresh() {
    const PreviewContent shown = content();
    const bool direct = shown.kind == PreviewContent::Kind::directStream;
    if (direct && !m_direct && m_preview)
        m_direct = std::make_unique<DirectSampleBufferLayerView>(m_preview->sampleSink(), this);
    else if (direct && m_direct)
        m_direct->update();

    // Marks can be drawn only during a recording, over a picture.
    Ink* ink = m_take ? m_take->ink.data() : nullptr;
    // The ink pointer is a QPointer, so it also reads null once the Ink is destroyed, and the
    // layer is then removed below.
    const bool wantsInk = ink && shown.kind != PreviewContent::Kind::card;
    // A layer belongs to the Ink it was made with, so another take's ink needs a new layer. With
    // the same Ink it is kept through the refreshes that every new frame brings.
    if (m_inkLayer && (!wantsInk || m_inkLayer->ink() != ink)) {
        delete m_inkLayer;
        m_inkLayer = nullptr;
    }
    if (wantsInk && !m_inkLayer) {
        m_inkLayer = new InkInput(ink, this);
        m_inkLayer->setNarrating(true);
        m_inkLayer->setPlaybackActive(false);
        m_inkLayer->show();
    }
    // Set on every refresh, since a new picture size or a rotation moves the content without a
    // resize. toAlignedRect() rounds outwards: an extent from 10.3 to 209.7 becomes 10 to 210, so
    // the picture's edges stay covered.
    if (m_inkLayer) m_inkLayer->setGeometry(contentRect().toAlignedRect());

    if (shown.kind == PreviewContent::Kind::card) {
        setAccessibleName(shown.texts.join(QLatin1Char(' ')));
    } else {
        setAccessibleName(m_deviceName + QStringLiteral(" screen preview"));
    }
    // For a picture or stream `card` stays `none`, so the spinner's timer doesn't run underneath
    // them.
    m_spinner->setRunning(shown.card == PreviewContent::Card::opening);
    update();
}

void PreviewSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize doesn't go through refresh(), so the ink layer has to be moved here as well.
    if (m_inkLayer) m_inkLayer->setGeometry(contentRect().toAlignedRect());
}

void PreviewSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const PreviewContent shown = content();
    const QRectF frame = contentRect();
    // A surface 5 points high or less has no room left above the shadow's drop.
    if (frame.isEmpty()) return;
    const QPainterPath shape = continuousRoundedRectPath(frame, kRadius);

    // Drawn before the clip is set, as the shadow lies outside the panel's shape.
    PanelFrame::paintShadow(painter, frame);
    painter.save();
    painter.setClipPath(shape);
    if (shown.kind == PreviewContent::Kind::card) {
        painter.fillPath(shape, QColor(0, 0, 0, int(std::lround(255 * 0.55))));
        paintCard(painter, frame, shown);
    } else {
        // The black shows until the stream's first sample arrives, and as bars wherever the
        // picture's own aspect differs from the frame's.
        painter.fillPath(shape, Qt::black);
        const QImage picture =
            shown.kind == PreviewContent::Kind::picture ? shown.picture : (m_direct ? m_direct->image() : QImage());
        if (!picture.isNull()) painter.drawImage(PanelFrame::aspectFit(frame, picture.size()), picture);
        if (flashOpacity() > 0) painter.fillPath(shape, withOpacity(Qt::white, flashOpacity()));
    }
    painter.restore();

    // Drawn after restore(), free of the clip and on top of the flash, so the flash doesn't whiten
    // it.
    const PreviewBorder drawn = border();
    PanelFrame::paintBorder(painter, frame, drawn.color, drawn.width);
}

// Red over amber over white, each blended in by its own amount, so the endpoints are the three borders.
PreviewBorder PreviewSurface::border() const {
    // With capturing at 0.5 the width is 1.25; with recording at 0.5 on top it is 1.25 + 0.25 ×
    // 0.5 = 1.375. At a recording amount of 1 the result is plain red, whatever the capture does.
    const PreviewBorder under =
        blendBorders(previewBorder(false, false), previewBorder(false, true), m_capturingAmount.value());
    return blendBorders(under, previewBorder(true, false), m_recordingAmount.value());
}

qreal PreviewSurface::flashOpacity() const { return 0.14 * std::clamp(m_capturingAmount.value(), 0.0, 1.0); }

// Works in two passes: it measures the lines first, as the stack's whole height is needed to
// centre it, then paints from the top down.
void PreviewSurface::paintCard(QPainter& painter, const QRectF& rect, const PreviewContent& content) {
    const QColor primary = Qt::white;
    const QColor secondary = withOpacity(Qt::white, 0.55);
    const QFont headline = KitFont::font(15, QFont::DemiBold, this);
    const QFont callout = KitFont::font(13, QFont::Normal, this);

    struct Line {
        QString text;
        QFont font;
        QColor color;
    };
    std::optional<GlimmetGlyph> glyph;
    QColor glyphColor = secondary;
    QList<Line> lines;
    qreal padding = kStackPadding;
    switch (content.card) {
        case PreviewContent::Card::locked:
            glyph = GlimmetGlyph::lock;
            glyphColor = GlimmetColor::amber();
            // value() gives an empty string for a missing line, where indexing would be out of
            // range.
            lines = {{content.texts.value(0), headline, primary}};
            break;
        case PreviewContent::Card::waitingForDevice:
            glyph = GlimmetGlyph::usb;
            lines = {{content.texts.value(0), headline, primary}, {content.texts.value(1), callout, secondary}};
            break;
        case PreviewContent::Card::waiting:
            padding = kWaitingPadding;
            lines = {{content.texts.value(0), KitFont::font(13, QFont::Normal, this), secondary}};
            break;
        case PreviewContent::Card::opening:
        case PreviewContent::Card::none:
            lines = {{content.texts.value(0), KitFont::font(13, QFont::Normal, this), secondary}};
            break;
    }

    // At least 1, so a panel narrower than its padding still has a valid width: 30 wide with 20 on
    // each side would give -10.
    const qreal width = std::max<qreal>(rect.width() - 2 * padding, 1);
    QList<QRectF> boxes;
    qreal height = 0;
    const bool spinner = content.card == PreviewContent::Card::opening;
    // The glyph and the spinner share one slot; the opening card sets no glyph, so they never
    // meet.
    if (glyph || spinner) height += kGlyphSize + kStackSpacing;
    for (const Line& line : lines) {
        const QFontMetricsF metrics(line.font, this);
        // The height is in effect unlimited, so the text wraps to as many rows as it needs and the
        // box tells their real height.
        const QRectF box =
            metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignHCenter | Qt::TextWordWrap, line.text);
        boxes.append(box);
        height += box.height();
    }
    height += kStackSpacing * std::max<qsizetype>(0, lines.size() - 1);

    // With a glyph and two lines of 18 and 16, the height is 42 + 34 + 10 = 86, so the stack
    // starts 43 above the centre.
    qreal y = rect.center().y() - height / 2;
    const QRectF glyphRect(rect.center().x() - kGlyphSize / 2, y, kGlyphSize, kGlyphSize);
    if (glyph) {
        GlimmetIcon::paint(painter, glyphRect, *glyph, glyphColor);
        y += kGlyphSize + kStackSpacing;
    } else if (spinner) {
        m_spinner->paint(painter, glyphRect.center());
        y += kGlyphSize + kStackSpacing;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        painter.setFont(lines[i].font);
        painter.setPen(lines[i].color);
        // Uses the same width, font and flags as the measuring, so the text wraps alike and fits
        // its box.
        painter.drawText(QRectF(rect.left() + padding, y, width, boxes[i].height()),
                         Qt::AlignHCenter | Qt::TextWordWrap, lines[i].text);
        y += boxes[i].height() + kStackSpacing;
    }
}

}  // namespace glimmet
