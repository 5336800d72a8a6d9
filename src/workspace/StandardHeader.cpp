/*
 * Keeps a row of up to three parts, leading, title and right group, in step with the state of the
 * workspace and studio. Many signals lead to refresh, which derives the wanted content, compares
 * it with what was last built and swaps just the parts that differ. The build methods create a
 * control and connect its click to a studio action, while replace handles its place in the row and
 * the end of the old one. Clicks change the studio, and the row follows through the signals.
 */
#include "workspace/StandardHeader.h"

#include "kit/DestructiveMenuStyle.h"
#include "kit/GlassActionButton.h"
#include "kit/GlassGroup.h"
#include "kit/GlassIconButton.h"
#include "kit/GlassIconMenu.h"
#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"
#include "kit/SystemSymbol.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"
#include "workspace/GallerySwitcher.h"
#include "workspace/MoreMenu.h"
#include "workspace/SpringHeaderBar.h"
#include "workspace/StackButton.h"
#include "workspace/Workspace.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace glimmet {

namespace {

// Shared by the size hints and the painting of both title widgets, so that measured and drawn
// widths agree.
QFont titleFont(const QPaintDevice* device) { return KitFont::font(13.5, QFont::DemiBold, device); }

// The status dot with its 4 points of room before it.
class StatusDot final : public QWidget {
public:
    explicit StatusDot(bool green) : m_green(green) {
        setAttribute(Qt::WA_TranslucentBackground);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setObjectName(green ? QStringLiteral("greenDot") : QStringLiteral("amberDot"));
    }
    // The width is the 4 of room plus the 8 of the dot.
    QSize sizeHint() const override { return {12, 8}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_green ? GlimmetColor::green() : GlimmetColor::amber());
        // Centred in whatever height the row gives: a widget 20 high puts the top of the dot at 6.
        painter.drawEllipse(QRectF(4, (height() - 8) / 2.0, 8, 8));
    }

private:
    bool m_green;
};

// One line of title text, truncated in the middle when the row is short of room.
class TitleText final : public QWidget {
public:
    explicit TitleText(const QString& text) : m_text(text) {
        setAttribute(Qt::WA_TranslucentBackground);
        // Preferred lets the row squeeze the text down to minimumSizeHint, where paintEvent elides
        // it; the height stays fixed.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setAccessibleName(text);
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(titleFont(this));
        // Rounds up and adds one, so the text is not elided when it gets its full hint.
        return {int(std::ceil(metrics.horizontalAdvance(m_text))) + 1, int(std::ceil(metrics.height()))};
    }
    QSize minimumSizeHint() const override { return {24, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(titleFont(this));
        painter.setPen(withOpacity(Qt::white, 0.92));
        const QString shown = QFontMetricsF(painter.font()).elidedText(m_text, Qt::ElideMiddle, width());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    QString m_text;
};

// The title as a pop-up of the live sources: the text and an up-down chevron.
class LiveSourceButton final : public GlassButtonBase {
public:
    // The rows are built once from the title given here. refresh makes a new button when the title
    // differs, so the menu needs no updating. The menu is a child of the button and is destroyed
    // with it.
    LiveSourceButton(Studio& studio, const HeaderTitle& title)
        : GlassButtonBase({.disabledOpacity = 0.5, .tactile = false, .animateHover = false}, nullptr),
          m_text(title.text),
          m_menu(new QMenu(this)) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        DestructiveMenuStyle::install(m_menu);
        setAccessibleName(title.text);
        setToolTip(headerRules::kLiveSourceHelp);
        setEnabled(title.enabled);
        QPointer<Studio> target(&studio);
        for (const LiveSourceRow& row : title.sources) {
            QAction* action = m_menu->addAction(row.title);
            // Only the current source is checkable, so the other rows carry no tick.
            action->setCheckable(row.current);
            action->setChecked(row.current);
            // Copied out of the row because the action can fire long after the caller's title is
            // gone.
            const LiveSource source = row.source;
            connect(action, &QAction::triggered, this, [target, source] {
                if (target) target->selectLiveSource(source);
            });
        }
        // Opens at the button's lower left corner; popup returns at once, and a choice arrives
        // through the row's own action.
        connect(this, &QAbstractButton::clicked, this, [this] { m_menu->popup(mapToGlobal(QPoint(0, height()))); });
    }
    QMenu* menu() const { return m_menu; }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(titleFont(this));
        // The 4 and 9.5 are the gap and the chevron: text 100 wide gives 113.5, rounded up to 114,
        // plus 1 is 115.
        return {int(std::ceil(metrics.horizontalAdvance(m_text) + 4 + 9.5)) + 1, 28};
    }
    QSize minimumSizeHint() const override { return {40, 28}; }

protected:
    void paintLabel(QPainter& painter, const QRectF& bounds) override {
        painter.setFont(titleFont(this));
        painter.setPen(withOpacity(Qt::white, 0.92));
        // Keeps room for the gap and the chevron, so a long title is elided before it reaches
        // them.
        const QRectF textRect = bounds.adjusted(0, 0, -(4 + 9.5), 0);
        const QString shown = QFontMetricsF(painter.font()).elidedText(m_text, Qt::ElideMiddle, textRect.width());
        // Measured after eliding, since the chevron follows the words as drawn and not the right
        // edge of the button.
        const qreal used = QFontMetricsF(painter.font()).horizontalAdvance(shown);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
        SystemSymbol::paint(painter, QRectF(used + 4, bounds.center().y() - 4.75, 9.5, 9.5),
                            QStringLiteral("chevron.up.chevron.down"), 9.5, QFont::DemiBold,
                            withOpacity(Qt::white, 0.55));
    }

private:
    QString m_text;
    QMenu* m_menu;
};

GlassIconButton* iconButton(const QString& title, GlimmetGlyph glyph, const QString& help, int badge = 0) {
    auto* button = new GlassIconButton(title, glyph, std::nullopt, std::nullopt, false, 34, badge);
    button->setToolTip(help);
    return button;
}

}  // namespace

StandardHeader::StandardHeader(Workspace& workspace, MoreMenu* moreMenu, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_row(new QHBoxLayout(this)), m_moreMenu(moreMenu) {
    setAttribute(Qt::WA_TranslucentBackground);
    useLightLabels(*this);
    m_row->setContentsMargins(16, 4, 16, 0);
    m_row->setSpacing(8);
    // The stretch stays in the row for good and pushes the right group to the far end. Leading and
    // title are inserted before it by index, and the right group is appended after it.
    m_row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setFixedHeight(int(SpringHeaderBar::kRowHeight));
    Studio& studio = workspace.studio();
    connect(&workspace, &Workspace::changed, this, &StandardHeader::refresh);
    ThoughtShelf& shelf = studio.shelf();
    // One loop can connect these because the three signals share a signature.
    for (auto signal :
         {&ThoughtShelf::shelfCountChanged, &ThoughtShelf::sharedCountChanged, &ThoughtShelf::trashCountChanged})
        connect(&shelf, signal, this, &StandardHeader::refresh);
    connect(&studio.usb(), &UsbScreens::stateChanged, this, &StandardHeader::refresh);
    connect(&studio, &Studio::writingChanged, this, &StandardHeader::refresh);
    connect(&studio, &Studio::openThoughtIDChanged, this, &StandardHeader::refresh);
    connect(&shelf, &ThoughtShelf::thoughtsChanged, this, &StandardHeader::refresh);
    // Builds the first content; the stretch must already be in the row for the positions to come
    // out right.
    refresh();
}

StandardHeader::~StandardHeader() = default;

// Null when the title is absent or of another kind, so callers have to check.
GallerySwitcher* StandardHeader::gallerySwitcher() const { return qobject_cast<GallerySwitcher*>(m_title.data()); }

// Cheap to call often: one user action may set off several of the connected signals, and a call
// that finds nothing different builds nothing.
void StandardHeader::refresh() {
    const HeaderState state = HeaderState::read(m_workspace);
    const HeaderContent now = headerRules::standardHeader(state);
    const bool first = !m_built;
    m_built = true;
    // The leading part goes first because the title's position depends on whether m_leading is
    // set: 1 after a leading part, 0 without one.
    if (first || now.leading != m_content.leading) replace(m_leading, buildLeading(now.leading), 0);
    // A gallery title is kept as long as the kind stays gallery, even if its content differs; the
    // switcher gets its new values at the end. Other kinds are rebuilt on any difference.
    if (first || now.title.kind != m_content.title.kind ||
        (now.title.kind != HeaderTitle::Kind::gallery && now.title != m_content.title))
        replace(m_title, buildTitle(now.title), m_leading ? 1 : 0);
    if (first || now.right != m_content.right) replace(m_right, now.right ? buildRight(*now.right) : nullptr, -1);
    // Stored after the comparisons, which need the content of the previous call.
    m_content = now;
    // Runs on every refresh, so a switcher just built gets its first tabs here, and an existing
    // one gets new counts and the current page.
    if (GallerySwitcher* switcher = gallerySwitcher())
        switcher->setTabs(headerRules::galleryTabs(state.shelfCount, state.sharedCount, state.trashCount), state.page);
}

// Puts `widget` in the slot's place in the row, or leaves the slot empty when it is null. The
// layout makes the header the parent of the new widget. A negative index means the end of the row.
void StandardHeader::replace(QPointer<QWidget>& slot, QWidget* widget, int index) {
    if (slot) {
        // The control may be the one whose click brought this change: it goes once its event is done.
        slot->hide();
        // Leaves the layout now and not at deletion, or the old control would still count in the
        // index used below.
        m_row->removeWidget(slot);
        slot->deleteLater();
    }
    slot = widget;
    if (!widget) return;
    if (index < 0)
        m_row->addWidget(widget, 0, Qt::AlignVCenter);
    else
        m_row->insertWidget(index, widget, 0, Qt::AlignVCenter);
}

QWidget* StandardHeader::buildLeading(const HeaderLeading& leading) {
    Studio& studio = m_workspace.studio();
    QPointer<Studio> target(&studio);
    // The returned handler keeps the bare `id` pointer until a click, so it must be given string
    // literals or other text that lives as long as the button.
    const auto run = [target](const char* id) {
        return [target, id] {
            if (target) target->action(QString::fromLatin1(id));
        };
    };
    switch (leading.kind) {
        case HeaderLeading::Kind::none: return nullptr;
        case HeaderLeading::Kind::back: {
            auto* button = iconButton(QStringLiteral("Back"), GlimmetGlyph::back, headerRules::kBackHelp);
            connect(button, &QAbstractButton::clicked, this, run("back"));
            return button;
        }
        case HeaderLeading::Kind::liveButton: {
            auto* button = new GlassActionButton(leading.title, std::nullopt, std::nullopt, QStringLiteral("Tab"),
                                                 GlassActionButton::Emphasis::regular, true, false, std::nullopt);
            button->setToolTip(headerRules::kLiveHelp);
            connect(button, &QAbstractButton::clicked, this, run("tab"));
            return button;
        }
        // This button connects its own click to the "tab" action, so `run` is not used for it.
        case HeaderLeading::Kind::stack: return new StackButton(studio, leading.stackFiles);
        case HeaderLeading::Kind::dot: return new StatusDot(leading.green);
    }
    return nullptr;
}

// Returns null for no title, which replace takes as an empty slot.
QWidget* StandardHeader::buildTitle(const HeaderTitle& title) {
    switch (title.kind) {
        case HeaderTitle::Kind::none: return nullptr;
        case HeaderTitle::Kind::text: return new TitleText(title.text);
        // Created without tabs or page; refresh supplies both right after the swap.
        case HeaderTitle::Kind::gallery: return new GallerySwitcher(m_workspace.studio(), m_workspace.reduceMotion());
        case HeaderTitle::Kind::liveSources: return new LiveSourceButton(m_workspace.studio(), title);
    }
    return nullptr;
}

// Pair, shelf and more are optional, while the close button is added in every case. The whole
// group is rebuilt when its description changes, so badge, help and close behaviour are fixed at
// building time.
QWidget* StandardHeader::buildRight(const HeaderRightGroup& right) {
    Studio& studio = m_workspace.studio();
    QPointer<Studio> target(&studio);
    auto* group = new GlassGroup(6);
    if (right.pair) {
        auto* pair = iconButton(QStringLiteral("Pair iPhone"), GlimmetGlyph::qr, headerRules::kPairHelp);
        connect(pair, &QAbstractButton::clicked, this, [target] {
            if (target) target->action(QStringLiteral("p"));
        });
        group->addWidget(pair);
    }
    if (right.shelf) {
        auto* shelf = iconButton(QStringLiteral("Shelf"), GlimmetGlyph::shelf, right.shelfHelp, right.shelfBadge);
        connect(shelf, &QAbstractButton::clicked, this, [target] {
            if (target) target->browse(Page::shelf);
        });
        group->addWidget(shelf);
    }
    if (right.more) {
        auto* more = new GlassIconMenu(QStringLiteral("More options"), GlimmetGlyph::more, 34);
        more->setToolTip(QStringLiteral("More options"));
        // The menu is borrowed from the island's MoreMenu; without one the button is left with no
        // menu.
        if (m_moreMenu) more->setMenu(m_moreMenu->menu());
        // A guarded pointer, so moreButton turns null by itself once this button is destroyed.
        m_moreButton = more;
        group->addWidget(more);
    }
    auto* close = iconButton(right.closeTitle, GlimmetGlyph::close, right.closeHelp);
    // The same button either runs the "back" action, as the leading back button does, or calls
    // hideCompletely. The choice is made now, and each variant gets its own handler.
    if (right.closeGoesBack) {
        connect(close, &QAbstractButton::clicked, this, [target] {
            if (target) target->action(QStringLiteral("back"));
        });
    } else {
        connect(close, &QAbstractButton::clicked, this, [target] {
            if (target) target->hideCompletely(false, true);
        });
    }
    group->addWidget(close);
    return group;
}

}  // namespace glimmet
