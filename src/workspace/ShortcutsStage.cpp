/*
 * Shows the keyboard shortcuts as a scrolling column of clickable rows, with a line below for a
 * shortcut issue. Every signal leads to refresh, which computes the rows anew and compares them
 * with those on show. Changed items or another issue rebuild the column, while a change of tint
 * alone only updates the existing buttons. Rows and buttons are matched by index, so both must
 * keep the same order.
 */
#include "workspace/ShortcutsStage.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlassButtonBase.h"
#include "kit/GlimmetColor.h"
#include "kit/Keycap.h"
#include "kit/KitAccessibility.h"
#include "kit/KitFont.h"
#include "studio/Studio.h"
#include "workspace/StageScrollArea.h"
#include "workspace/StageText.h"
#include "workspace/Workspace.h"

#include <QPainter>
#include <QVBoxLayout>

namespace glimmet {

namespace {

constexpr int kRowHeight = 34;
constexpr qreal kRadius = 9;

class ShortcutRowButton final : public GlassButtonBase {
public:
    explicit ShortcutRowButton(const ShortcutRowLook& look, QWidget* parent = nullptr)
        : GlassButtonBase({1, false, false}, parent), m_look(look) {
        KitAccessibility::manage(this);
        setAccessibleName(look.item.title);
        KitAccessibility::setValue(this, look.item.key);
        setFixedHeight(kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    const ShortcutRowLook& look() const { return m_look; }
    // Leaves the accessible name and value alone: refresh calls this only when the items are
    // equal, so those set in the constructor still hold.
    void setLook(const ShortcutRowLook& look) {
        if (look == m_look) return;
        m_look = look;
        update();
    }

    QSize sizeHint() const override {
        // Measured in the heavier weight of a highlighted row, so that the hint does not change
        // with the highlight.
        const QFontMetricsF metrics(KitFont::font(12.5, QFont::DemiBold, this));
        const QSizeF key = Keycap::size(m_look.item.key, this);
        // The extra 1 makes up for the fraction the cast cuts off: a title 80.4 wide and a key
        // 20.5 wide need 128.9 and give 129.
        return QSize(int(10 + metrics.horizontalAdvance(m_look.item.title) + 8 + key.width() + 10 + 1), kRowHeight);
    }

protected:
    void paintLabel(QPainter& painter, const QRectF& bounds) override {
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_look.tint) {
            const QPainterPath shape = continuousRoundedRectPath(bounds, kRadius);
            painter.fillPath(shape, withOpacity(*m_look.tint, 0.2));
            // Inside the same shape: inset by half the stroke.
            painter.strokePath(continuousRoundedRectPath(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5),
                               QPen(withOpacity(*m_look.tint, 0.72), 1));
        }
        const QRectF inner = bounds.adjusted(10, 0, -10, 0);
        const QSizeF key = Keycap::size(m_look.item.key, this);
        // The keycap is placed first, at the right, and the title gets what remains: with bounds
        // 200 wide and a key of 24, the key spans 166 to 190 and the title 10 to 158, elided if
        // longer.
        const QRectF keyRect(inner.right() - key.width(), inner.center().y() - key.height() / 2, key.width(),
                             key.height());
        Keycap::paint(painter, keyRect, m_look.item.key, Keycap::Style::glass, this);
        const QFont font = KitFont::font(12.5, m_look.highlighted() ? QFont::DemiBold : QFont::Normal, this);
        painter.setFont(font);
        painter.setPen(m_look.highlighted() ? QColor(Qt::white) : QColor(255, 255, 255, int(255 * 0.92)));
        const QRectF textRect(inner.left(), inner.top(), keyRect.left() - 8 - inner.left(), inner.height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         QFontMetricsF(font).elidedText(m_look.item.title, Qt::ElideRight, textRect.width()));
    }

private:
    ShortcutRowLook m_look;
};

}  // namespace

ShortcutsStage::ShortcutsStage(Workspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_scroll(StageScrollArea::filling(this)) {
    Studio& studio = workspace.studio();
    connect(&workspace, &Workspace::changed, this, &ShortcutsStage::refresh);
    for (auto signal : {&Studio::highlightedShortcutChanged, &Studio::shortcutIssueChanged, &Studio::chordChanged})
        connect(&studio, signal, this, &ShortcutsStage::refresh);
    refresh();
}

// Direct children come in the order they were created, which rebuild makes the order of m_rows.
// The issue line is not among them.
QList<QWidget*> ShortcutsStage::rowButtons() const {
    QList<QWidget*> buttons;
    if (QWidget* body = m_scroll->widget())
        for (auto* button : body->findChildren<ShortcutRowButton*>(Qt::FindDirectChildrenOnly)) buttons.append(button);
    return buttons;
}

void ShortcutsStage::refresh() {
    const Studio& studio = m_workspace.studio();
    const QString highlighted = studio.highlightedShortcut();
    const QList<ShortcutRowLook> rows = shortcutLooks::looks(studio.shortcutItems(), highlighted);
    const QString issue = studio.shortcutIssue();
    // Compared before the remembered highlight is overwritten on the next line.
    const bool moved = m_built && highlighted != m_highlighted;
    m_highlighted = highlighted;
    // Compares the items without their tints, since a tint can change in place.
    const auto sameItems = [&] {
        if (rows.size() != m_rows.size()) return false;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].item != m_rows[i].item) return false;
        return true;
    };
    // The issue is part of the test because its line is created only in a rebuild.
    if (!m_built || issue != m_issue || !sameItems()) {
        m_rows = rows;
        m_issue = issue;
        rebuild();
    } else if (rows != m_rows) {
        m_rows = rows;
        const QList<QWidget*> buttons = rowButtons();
        for (qsizetype i = 0; i < buttons.size(); ++i) static_cast<ShortcutRowButton*>(buttons[i])->setLook(rows[i]);
    }
    // Only a change of the highlight scrolls, never the first showing.
    if (!moved || highlighted.isEmpty()) return;
    // Fetched after the update above, because a rebuild replaces the buttons.
    const QList<QWidget*> buttons = rowButtons();
    for (qsizetype i = 0; i < m_rows.size() && i < buttons.size(); ++i)
        if (m_rows[i].highlighted()) m_scroll->reveal(buttons[i]);
}

void ShortcutsStage::rebuild() {
    m_built = true;
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(14, 8, 14, 8);
    stack->setSpacing(2);
    for (const ShortcutRowLook& row : m_rows) {
        auto* button = new ShortcutRowButton(row, body);
        // Copied for the click handler, which outlives this loop: the row is a reference into
        // m_rows, and a later refresh replaces that list.
        const QString id = row.item.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { m_workspace.studio().runShortcut(id); });
        stack->addWidget(button);
    }
    if (!m_issue.isEmpty()) {
        auto* line = new StageText(m_issue, KitFont::font(10, QFont::Normal), GlimmetColor::amber());
        line->setAlignment(Qt::AlignLeft);
        line->setContentsMargins(10, 0, 10, 0);
        stack->addWidget(line);
    }
    // Takes up the spare height below, so the rows stay together at the top.
    stack->addStretch(1);
    m_scroll->replaceBody(body);
    // The rows have their places before anything asks to scroll to one.
    body->adjustSize();
    stack->activate();
}

}  // namespace glimmet
