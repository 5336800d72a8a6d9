/*
 * Shows a toast capsule and an issue row at the bottom of the island, placed and animated by a
 * SpringStack. Signals from the studio, its shelf and its links run refresh, which compares the
 * wanted state with the last one shown, creates or updates the banners and hands them to the stack
 * as parts. When the stack reports movement, updateMask trims this widget to what is painted or
 * hides it. The banners change nothing themselves: their buttons act on the studio, and the result
 * comes back through refresh.
 */
#include "workspace/StatusBanners.h"

#include "kit/Animator.h"
#include "kit/ContinuousShapes.h"
#include "kit/GlassActionButton.h"
#include "kit/GlassBackdrop.h"
#include "kit/GlassIconButton.h"
#include "kit/GlassSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitFont.h"
#include "kit/SystemSymbol.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"
#include "workspace/IslandGeometry.h"
#include "workspace/SpringStack.h"
#include "workspace/StageText.h"
#include "workspace/Workspace.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {

// The font size of the issue's words and its warning symbol.
constexpr qreal kCallout = 12;
constexpr int kOuter = 14;

// "✓ Saved to Shelf · Z Undo" on a glass capsule. A newer text replaces the one on show by widening or
// narrowing the capsule and fading the words across, on the spring it is given.
class ToastBanner final : public QWidget {
public:
    // Width 0 together with an empty text marks a banner that has shown nothing yet, which setText
    // relies on.
    explicit ToastBanner(QWidget* parent)
        : QWidget(parent),
          m_font(KitFont::font(12.5, QFont::DemiBold, this)),
          m_width(0, this, Animator::shared()),
          m_fade(1, this, Animator::shared()) {
        setAttribute(Qt::WA_TranslucentBackground);
        // sizeHint reads the animated width, so each step needs a new layout as well as a repaint;
        // a step of the fade below needs just the repaint.
        connect(&m_width, &AnimatedValue::valueChanged, this, [this] {
            updateGeometry();
            update();
        });
        connect(&m_fade, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    }

    const AnimatedValue& widthValue() const { return m_width; }

    QString text() const { return m_text; }
    void setText(const QString& text, const Animation& animation) {
        // The same text again must not restart the fade, as refresh passes the toast on whenever
        // either banner changes.
        if (text == m_text) return;
        const bool first = m_text.isEmpty() && m_width.value() == 0;
        m_before = first ? QString() : m_text;
        m_text = text;
        setAccessibleName(text);
        // The first text takes its full width at once, for there is nothing to fade from, and the
        // stack's own transition brings the capsule in.
        if (first) {
            m_width.set(naturalWidth(text));
            m_fade.set(1);
        } else {
            // Back to 0, the old words show at full strength and the new ones not at all. A text
            // that arrives during a fade therefore replaces the newest one, and the one before
            // that is dropped.
            m_fade.set(0);
            m_fade.animateTo(1, animation);
            m_width.animateTo(naturalWidth(text), animation);
        }
        updateGeometry();
        update();
    }

    QSize sizeHint() const override {
        // Follows the moving width, not the final one. The height adds 7 above and below the text:
        // a font 17 high gives 31.
        return QSize(int(std::ceil(m_width.value())),
                     int(std::ceil(std::max<qreal>(13.5, QFontMetricsF(m_font).height()) + 14)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        glassBackdrop::paint(painter, *this, surfaceShapePath(rect(), std::nullopt));
        GlassSurface::paint(painter, rect(), glassColors(std::nullopt), std::nullopt);
        const QRectF inner = QRectF(rect()).adjusted(13, 7, -13, -7);
        GlimmetIcon::paint(painter, QRectF(inner.left(), inner.center().y() - 6.75, 13.5, 13.5), GlimmetGlyph::check,
                           GlimmetColor::green());
        painter.setFont(m_font);
        painter.setPen(Qt::white);
        // The words start after the check, 13.5 wide, and a gap of 7; naturalWidth counts the same
        // pieces.
        const QRectF textRect = inner.adjusted(13.5 + 7, 0, 0, 0);
        // A spring can overshoot, and a value over 1 would give the old words a negative opacity.
        const double fade = std::clamp(m_fade.value(), 0.0, 1.0);
        // While the capsule changes width the words are clipped by it; at rest the one left is elided to fit.
        const bool changing = m_width.isMoving() || fade < 1;
        if (changing) painter.setClipRect(textRect);
        const auto draw = [&](const QString& text, double opacity) {
            if (opacity <= 0 || text.isEmpty()) return;
            painter.setOpacity(opacity);
            const QFontMetricsF metrics(m_font);
            // While changing, each text gets a box of its own full width, so neither is elided to
            // a passing width and the clip does the cutting.
            const QRectF at =
                changing ? QRectF(textRect.topLeft(), QSizeF(metrics.horizontalAdvance(text) + 1, textRect.height()))
                         : textRect;
            painter.drawText(at, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                             changing ? text : metrics.elidedText(text, Qt::ElideRight, textRect.width()));
        };
        // At rest the fade is 1, so the old words have opacity 0 and are skipped.
        draw(m_before, 1 - fade);
        draw(m_text, fade);
    }

private:
    qreal naturalWidth(const QString& text) const {
        // Left padding, check, gap, text and right padding: text 100 wide gives 146.5, which
        // sizeHint rounds up to 147.
        return 13 + 13.5 + 7 + QFontMetricsF(m_font).horizontalAdvance(text) + 13;
    }

    QString m_text;
    QString m_before;  // the text being replaced, fading out
    QFont m_font;
    AnimatedValue m_width;
    AnimatedValue m_fade;  // the new text's opacity
};

class WarningSymbol final : public QWidget {
public:
    explicit WarningSymbol(QWidget* parent = nullptr) : QWidget(parent) {
        // A square of 14, which leaves a little room around a symbol of size 12.
        setFixedSize(int(kCallout + 2), int(kCallout + 2));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SystemSymbol::paint(painter, rect(), QStringLiteral("exclamationmark.triangle.fill"), kCallout, QFont::Normal,
                            GlimmetColor::amber());
    }
};

// The issue row on a glass rounded rectangle.
class IssueBanner final : public QWidget {
public:
    explicit IssueBanner(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The backdrop and the surface get the same rectangle and the same 14, so their outlines
        // coincide.
        glassBackdrop::paint(painter, *this, surfaceShapePath(rect(), 14));
        GlassSurface::paint(painter, rect(), glassColors(std::nullopt), 14);
    }
};

}  // namespace

StatusBanners::StatusBanners(Workspace& workspace, QWidget* parent)
    : QWidget(parent),
      m_workspace(workspace),
      m_stack(new SpringStack(SpringStack::Placement::bottom, QMargins(kOuter, 0, kOuter, 0), this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    useLightLabels(*this);
    Studio& studio = workspace.studio();
    connect(m_stack, &SpringStack::moved, this, &StatusBanners::updateMask);
    connect(&workspace, &Workspace::changed, this, &StatusBanners::refresh);
    // The listed signals share a signature, which lets one loop connect them all.
    for (auto signal :
         {&Studio::toastChanged, &Studio::infoChanged, &Studio::shortcutIssueChanged, &Studio::voiceChanged,
          &Studio::sourcesChanged, &Studio::selectionChanged, &Studio::editorChanged, &Studio::editorStateChanged,
          &Studio::liveTakeChanged, &Studio::liveTakeStateChanged})
        connect(&studio, signal, this, &StatusBanners::refresh);
    connect(&studio.shelf(), &ThoughtShelf::issueChanged, this, &StatusBanners::refresh);
    connect(&studio.usb(), &UsbScreens::stateChanged, this, &StatusBanners::refresh);
    connect(&studio.phone(), &WirelessLink::stateChanged, this, &StatusBanners::refresh);
    refresh();
    // With no toast and no issue, refresh returns before it touches the stack's parts, so the
    // widget is hidden by this direct call.
    updateMask();
}

QWidget* StatusBanners::toastBanner() const { return m_toast; }
QWidget* StatusBanners::issueBanner() const { return m_issue; }

void StatusBanners::resizeEvent(QResizeEvent*) {
    // The stack covers the whole widget from its origin, so the region it reports can serve as
    // this widget's mask unconverted.
    m_stack->setGeometry(rect());
    updateMask();
}

void StatusBanners::refresh() {
    Studio& studio = m_workspace.studio();
    const int bottom =
        int(statusIssue::bottomPadding(islandGeometry::inlineDock(m_workspace.state()), studio.isNarrating()));
    // Set before the early return below, so a change of the dock or of narration moves the banners
    // even when their words stay the same.
    m_stack->setMargins(QMargins(kOuter, 0, kOuter, bottom));

    const QString toast = studio.toast();
    const IssueSources sources = statusIssue::read(studio);
    const std::optional<QString> issue = statusIssue::first(sources);
    const bool change = statusIssue::offersChange(sources);
    // An empty name stands for no Retry button, here and in buildIssue.
    const QString retryFile =
        statusIssue::offersRetry(sources, studio.currentFile()) ? studio.currentFile() : QString();
    // The second test catches a banner out of step with its text: it is true for an empty toast
    // with a banner still held, and for a toast with no banner.
    const bool toastChanged = toast != m_toastText || toast.isEmpty() == bool(m_toast);
    const bool issueChanged = issue != m_issueText;
    // Wider than issueChanged: other buttons or another file also need a new row, though the text
    // is the same.
    const bool rebuildIssue =
        issueChanged || change != m_change || retryFile != m_retryFile || issue.has_value() != bool(m_issue);
    if (!toastChanged && !rebuildIssue) return;
    m_toastText = toast;
    m_issueText = issue;
    m_change = change;
    m_retryFile = retryFile;

    const bool reduce = m_workspace.reduceMotion();
    if (toast.isEmpty()) {
        // Only the pointer is cleared; the capsule goes when the stack gets a list of parts
        // without it.
        m_toast = nullptr;
    } else {
        // The cast holds because the only widget stored in m_toast is the ToastBanner created
        // below.
        auto* banner = static_cast<ToastBanner*>(m_toast.data());
        if (!banner) {
            banner = new ToastBanner(nullptr);
            // Sets the first text directly. The setText call after this block then finds the same
            // text and returns, so a new capsule does not animate its width.
            banner->setText(toast, Animation::none());
            // A later text springs the capsule's width inside the stack, which keeps it centred.
            connect(&banner->widthValue(), &AnimatedValue::valueChanged, m_stack, &SpringStack::refit);
            m_toast = banner;
        }
        banner->setText(toast, reduce ? Animation::none() : kToastSpring);
    }
    // The issue row is built anew for another text or other buttons; the stack lets the old one go.
    if (rebuildIssue) m_issue = issue ? buildIssue(*issue, change, retryFile) : nullptr;

    // An issue's change outranks a toast's when both come together. If only the issue's buttons
    // differ, or motion is reduced, the parts are set without animation.
    Animation animation = Animation::none();
    if (!reduce && issueChanged)
        animation = Animation::island();
    else if (!reduce && toastChanged)
        animation = kToastSpring;
    std::vector<SpringStack::Part> parts;
    if (m_toast) parts.emplace_back(kToastKey, m_toast, 0, false, ContentTransition::controlReveal(reduce));
    // The issue row has no transition of its own: it fades.
    if (m_issue) parts.emplace_back(kIssueKey, m_issue, 8);
    // Called for each change that got this far, with absent banners simply missing from the list;
    // with none left it is empty.
    m_stack->setParts(std::move(parts), animation);
}

// Builds a complete row without a parent, which refresh passes to the stack. The layout makes the
// banner the owner of the symbol, label and buttons.
QWidget* StatusBanners::buildIssue(const QString& text, bool change, const QString& retryFile) {
    auto* banner = new IssueBanner(nullptr);
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    row->addWidget(new WarningSymbol, 0, Qt::AlignVCenter);
    auto* label = new StageText(text, KitFont::font(kCallout, QFont::Normal), Qt::white);
    label->setAlignment(Qt::AlignLeft);
    // The label alone has stretch, so it takes the spare width and wraps, while the buttons keep
    // their own size at its right.
    row->addWidget(label, 1, Qt::AlignVCenter);
    if (!retryFile.isEmpty()) {
        auto* button = new GlassActionButton(QStringLiteral("Retry"), std::nullopt, std::nullopt, std::nullopt,
                                             GlassActionButton::Emphasis::regular, true, false, std::nullopt);
        button->setObjectName(QStringLiteral("retry"));
        // The file name is copied into the handler, so Retry acts on the file the row was built
        // for; when the file on offer changes, refresh builds a new row.
        connect(button, &QAbstractButton::clicked, this,
                [this, retryFile] { statusIssue::retry(m_workspace.studio(), retryFile); });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    if (change) {
        auto* button = new GlassActionButton(QStringLiteral("Change"), std::nullopt, std::nullopt, std::nullopt,
                                             GlassActionButton::Emphasis::regular, true, false, std::nullopt);
        button->setObjectName(QStringLiteral("change"));
        connect(button, &QAbstractButton::clicked, this, [this] { m_workspace.studio().setShortcuts(true); });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    auto* dismiss =
        new GlassIconButton(QStringLiteral("Dismiss"), GlimmetGlyph::close, std::nullopt, std::nullopt, false, 24, 0);
    // The row is not removed here: it goes when the studio's state changes and refresh finds no
    // issue left.
    connect(dismiss, &QAbstractButton::clicked, this, [this] { statusIssue::dismiss(m_workspace.studio()); });
    row->addWidget(dismiss, 0, Qt::AlignVCenter);
    return banner;
}

void StatusBanners::updateMask() {
    // Clicks outside the banners reach the island underneath.
    const QRegion shown = m_stack->paintedRegion();
    // Qt treats an empty mask as no mask, which would let the whole widget catch clicks, so it is
    // hidden instead.
    if (shown.isEmpty()) {
        hide();
        return;
    }
    setMask(shown);
    show();
    // Keeps the banners above sibling widgets that were added or raised since the last call.
    raise();
}

}  // namespace glimmet
