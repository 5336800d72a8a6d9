/*
 * Builds the pairing screen as a stack of small widgets chosen by the derived pairing content.
 * Workspace and link changes both lead to refresh(), which derives the content again, returns when
 * nothing visible differs, and otherwise stores the new state and hands the parts from build() to
 * the stack with a suitable animation. build() reads the stored content, so it must run after
 * refresh() has updated it. Parts are created anew on each rebuild except the QR tile, which is
 * kept in m_tile so that its encoded image outlives rebuilds.
 */
#include "workspace/PairingStage.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlassActionButton.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitAccessibility.h"
#include "kit/KitFont.h"
#include "kit/Spinner.h"
#include "studio/Studio.h"
#include "workspace/PairingImage.h"
#include "workspace/StageText.h"
#include "workspace/Workspace.h"

#include <QPainter>

#include <cmath>

namespace glimmet {

namespace {

constexpr qreal kCallout = 12;
constexpr qreal kCaption = 10;

// The phone on its amber disc, shown while the connected phone waits.
class PhoneDisc final : public QWidget {
public:
    explicit PhoneDisc(QWidget* parent = nullptr) : QWidget(parent) {
        KitAccessibility::manage(this);
        KitAccessibility::hide(this);
        // The glyph's 42 plus 18 of disc on each side make 78 square; paintEvent() takes the same
        // 18 off again.
        setFixedSize(42 + 2 * 18, 42 + 2 * 18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(GlimmetColor::amber(), 0.14));
        painter.drawEllipse(rect());
        GlimmetIcon::paint(painter, QRectF(rect()).adjusted(18, 18, -18, -18), GlimmetGlyph::iphone,
                           GlimmetColor::amber());
    }
};

// Text with a fixed advance for every digit and extra room after each character.
qreal spacedWidth(const QFont& font, const QString& text, qreal spacing) {
    // Each digit counts as the widest one, so the width does not depend on which digits the text
    // has. With digits 9 wide and a spacing of 3, four digits give 4 * (9 + 3) = 48, including the
    // spacing after the last.
    const QFontMetricsF metrics(font);
    qreal digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, metrics.horizontalAdvance(QChar(c)));
    qreal width = 0;
    for (const QChar c : text) width += (c.isDigit() ? digit : metrics.horizontalAdvance(c)) + spacing;
    return width;
}

// Must advance exactly as spacedWidth() measures. It reads the painter's font, so the caller sets
// the measured font first.
void drawSpaced(QPainter& painter, QPointF baseline, const QString& text, qreal spacing) {
    const QFontMetricsF metrics(painter.font());
    qreal digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, metrics.horizontalAdvance(QChar(c)));
    for (const QChar c : text) {
        const qreal glyph = metrics.horizontalAdvance(c);
        const qreal advance = c.isDigit() ? digit : glyph;
        // A narrow digit is centred in its cell: 5 wide in a cell of 9, it moves right by 2.
        painter.drawText(QPointF(baseline.x() + (advance - glyph) / 2, baseline.y()), QString(c));
        baseline.rx() += advance + spacing;
    }
}

// The manual pairing code: the pairing name and its code on a faint capsule.
class CodeRow final : public QWidget {
public:
    CodeRow(const Pairing& pairing, QWidget* parent = nullptr)
        : QWidget(parent),
          m_pairing(pairing),
          m_nameFont(KitFont::font(11.5, QFont::Medium, this)),
          m_codeFont(KitFont::font(15, QFont::Bold, this)) {
        setAccessibleName(pairing.name + QLatin1Char(' ') + pairing.code);
        const QFontMetricsF name(m_nameFont), code(m_codeFont);
        // Side padding of 14 and a gap of 10 between name and code. codeWidth() needs m_pairing
        // and m_codeFont, which the initialiser list has filled by now.
        const qreal width = 14 + name.horizontalAdvance(m_pairing.name) + 10 + codeWidth() + 14;
        setFixedSize(int(std::ceil(width)), int(std::ceil(std::max(name.height(), code.height()) + 16)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsulePath(rect()), QColor(255, 255, 255, int(255 * 0.09)));
        const QRectF inner = QRectF(rect()).adjusted(14, 8, -14, -8);
        const auto baseline = [&](const QFont& font) {
            const QFontMetricsF m(font);
            // Centres ascent plus descent on the row's middle: with 12 above and 4 below, the
            // baseline lies 4 under the centre and the text spans 8 each way. Each font needs its
            // own baseline for this.
            return inner.center().y() + (m.ascent() - m.descent()) / 2;
        };
        painter.setFont(m_nameFont);
        painter.setPen(secondaryTextColor());
        painter.drawText(QPointF(inner.left(), baseline(m_nameFont)), m_pairing.name);
        painter.setFont(m_codeFont);
        painter.setPen(GlimmetColor::amber());
        // Measured from the right edge, so the fraction gained by rounding the widget's width up
        // falls into the gap between name and code.
        const qreal x = inner.right() - codeWidth();
        drawSpaced(painter, QPointF(x, baseline(m_codeFont)), m_pairing.code, 3);
    }

private:
    // The spacing after the last character is not part of the code's width.
    qreal codeWidth() const { return spacedWidth(m_codeFont, m_pairing.code, 3) - 3; }

    Pairing m_pairing;
    QFont m_nameFont;
    QFont m_codeFont;
};

// The selected Dudodezev Azuze device and its instant shot key.
class BoostRow final : public QWidget {
public:
    BoostRow(const QString& text, QWidget* parent = nullptr)
        : QWidget(parent), m_text(text), m_font(KitFont::font(11, QFont::Medium, this)) {
        setAccessibleName(text);
        const QFontMetricsF metrics(m_font);
        // Padding, bolt, gap, text, padding: a text 150 wide gives 10 + 12 + 6 + 150 + 10 = 188.
        setFixedSize(int(std::ceil(10 + 12 + 6 + metrics.horizontalAdvance(text) + 10)),
                     int(std::ceil(std::max<qreal>(12, metrics.height()) + 10)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsulePath(rect()), QColor(255, 255, 255, int(255 * 0.07)));
        const QRectF inner = QRectF(rect()).adjusted(10, 5, -10, -5);
        GlimmetIcon::paint(painter, QRectF(inner.left(), inner.center().y() - 6, 12, 12), GlimmetGlyph::bolt,
                           GlimmetColor::amber());
        painter.setFont(m_font);
        painter.setPen(secondaryTextColor());
        // 18 is the bolt's 12 plus the gap of 6, as counted in the constructor.
        painter.drawText(inner.adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_text);
    }

private:
    QString m_text;
    QFont m_font;
};

// The parts of one branch carry its name, so that a branch of another phase comes and goes as a whole.
QString keyOf(PairingKind kind, const char* part) {
    // Indexed by the enum's value, so the names must keep the order of PairingKind, and a new kind
    // needs its name here. The part "button" becomes "idle.button" or "connected.button", two
    // different keys.
    static const char* const names[] = {"connected", "idle", "invitation", "waiting"};
    return QLatin1String(names[int(kind)]) + u'.' + QLatin1String(part);
}

}  // namespace

PairingStage::PairingStage(Workspace& workspace, QWidget* parent)
    : QWidget(parent),
      m_workspace(workspace),
      m_stack(new SpringStack(SpringStack::Placement::centre, QMargins(22, 10, 22, 10), this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    useLightLabels(*this);
    connect(&workspace, &Workspace::changed, this, &PairingStage::refresh);
    connect(&workspace.studio().phone(), &WirelessLink::stateChanged, this, &PairingStage::refresh);
    // Fills the stage at once instead of waiting for the first signal.
    refresh();
}

QWidget* PairingStage::column() const { return m_stack; }
QString PairingStage::partKey(const char* part) const { return keyOf(m_content.kind, part); }
PairingImage* PairingStage::tile() const { return m_tile; }

void PairingStage::resizeEvent(QResizeEvent*) { m_stack->setGeometry(rect()); }

void PairingStage::refresh() {
    const Studio& studio = m_workspace.studio();
    const WirelessLink& phone = studio.phone();
    const auto invitation = phone.invitation();
    const auto device = studio.devBoost().selectedDevice();
    const PairingContent content =
        pairingContent::derive({phone.phase(), invitation.has_value(), studio.revealCode(), studio.pairingOverUSB(),
                                device ? std::optional(device->name) : std::nullopt});
    // Collects visible text that PairingContent does not carry, so that a new message or pairing
    // name also causes a rebuild. The null characters keep neighbouring fields apart: "ab" with
    // "c" and "a" with "bc" stay different.
    QString shown = phone.message();
    if (content.kind == PairingKind::invitation) {
        shown += QChar(0) + invitation->pairing.name;
        if (content.codeRow) shown += QChar(0) + invitation->pairing.code;
    }
    const bool first = !m_built;
    // Either signal can arrive with nothing visible changed; the parts are then left as they are.
    if (!first && content == m_content && shown == m_shown) return;
    // The session's phase and the manual code move the stage with the island's spring; a first look, other
    // changes and reduced motion land at once.
    const bool moves =
        !first && (content.kind != m_content.kind || phone.phase() != m_phase || studio.revealCode() != m_revealCode);
    const Animation animation = moves && !m_workspace.reduceMotion() ? Animation::island() : Animation::none();
    m_built = true;
    // build() and partKey() read m_content, so it is replaced before the parts are made. The phase
    // and the code switch are remembered as of this rebuild, for the next comparison.
    m_content = content;
    m_shown = shown;
    m_phase = phone.phase();
    m_revealCode = studio.revealCode();
    // A tile of another pairing name never shows again: its image is of another code. The stack lets it go.
    if (m_tile && (!invitation || content.kind != PairingKind::invitation ||
                   m_tile->invitation().pairing.name != invitation->pairing.name)) {
        // Only the stage's own reference is dropped here; build() makes a new tile when m_tile is
        // null. A tile with the same pairing name stays and keeps its finished image.
        m_tile = nullptr;
    }
    m_stack->setParts(build(), animation);
}

std::vector<SpringStack::Part> PairingStage::build() {
    const Studio& studio = m_workspace.studio();
    WirelessLink& phone = studio.phone();
    const QColor secondary = secondaryTextColor();
    const QString message = phone.message();
    const PairingKind kind = m_content.kind;
    const auto key = [kind](const char* part) { return keyOf(kind, part); };
    const bool reduce = m_workspace.reduceMotion();
    std::vector<SpringStack::Part> parts;

    switch (kind) {
        case PairingKind::connected: {
            // The "P" keycap follows showQRKeycap, which derive() sets only when not pairing over
            // USB.
            auto* button =
                new GlassActionButton(pairingContent::kShowQR, GlimmetGlyph::qr, std::nullopt,
                                      m_content.showQRKeycap ? std::optional(QStringLiteral("P")) : std::nullopt,
                                      GlassActionButton::Emphasis::regular, false, false, std::nullopt);
            connect(button, &QAbstractButton::clicked, this, [this] { m_workspace.studio().phone().showQR(); });
            parts = {
                {key("disc"), new PhoneDisc},
                {key("title"),
                 new StageText(pairingContent::kStartSharing, KitFont::font(16, QFont::DemiBold), Qt::white), 14, true},
                {key("message"), new StageText(message, KitFont::font(kCallout, QFont::Normal), secondary), 6, true},
                {key("once"),
                 new StageText(pairingContent::kOnceActive, KitFont::font(kCaption, QFont::Normal), secondary), 6,
                 true},
                {key("button"), button, 14},
            };
            break;
        }
        case PairingKind::idle: {
            auto* mark = new GlimmetIcon(GlimmetGlyph::brandMark, 40);
            mark->setColor(withOpacity(GlimmetColor::amber(), 0.85));
            auto* button =
                new GlassActionButton(pairingContent::kReconnect, GlimmetGlyph::restore, std::nullopt, std::nullopt,
                                      GlassActionButton::Emphasis::prominent, false, false, std::nullopt);
            connect(button, &QAbstractButton::clicked, this, [this] { m_workspace.studio().show(); });
            parts = {
                {key("mark"), mark},
                {key("message"), new StageText(message, KitFont::font(kCallout, QFont::Normal), secondary), 14, true},
                {key("button"), button, 14},
            };
            break;
        }
        case PairingKind::invitation: {
            // Present in this branch: derive() yields this kind only with an invitation, and
            // refresh() calls build() in the same pass.
            const auto invitation = phone.invitation();
            // Reused across rebuilds, so a new message or the manual code appearing does not
            // encode the QR code again.
            if (!m_tile) m_tile = new PairingImage(*invitation);
            // The tile is known by its pairing name: a new name is a new tile.
            parts = {
                {key("tile.") + invitation->pairing.name, m_tile, 0, false, ContentTransition::opacity(),
                 m_tile->shadowMargins()},
                {key("scan"), new StageText(pairingContent::kScan, KitFont::font(15, QFont::DemiBold), Qt::white), 14,
                 true},
                {key("message"), new StageText(message, KitFont::font(kCaption, QFont::Normal), secondary, 2), 5, true},
            };
            // The manual code and the boost line are independent: either, both or neither can
            // follow the message.
            if (m_content.codeRow)
                parts.push_back({key("code"), new CodeRow(invitation->pairing), 14, false,
                                 ContentTransition::controlReveal(reduce)});
            if (m_content.boostLine) parts.push_back({key("boost"), new BoostRow(*m_content.boostLine), 14});
            break;
        }
        // There is no button here; the stage leaves this branch when an invitation or a phase
        // change makes refresh() derive another kind.
        case PairingKind::waiting: {
            auto* spinner = new SpinnerView(22);
            spinner->setFixedHeight(170);
            parts = {
                {key("spinner"), spinner, 0, true},
                {key("message"), new StageText(message, KitFont::font(kCallout, QFont::Normal), secondary), 14, true},
            };
            break;
        }
    }
    return parts;
}

}  // namespace glimmet
