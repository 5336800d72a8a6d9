/*
 * Turns the footer's computed content into live widgets and keeps the two in step. Each refresh
 * reads a FooterState, lets footerHints work out the row, and compares it with the one on show:
 * equal content changes no control, the same row is reconciled element by element, and another row
 * is built anew. The list of widgets runs parallel to the list of elements, with null where an
 * element has none, and clicks, updates and the clock rely on those shared indices. Clicks pass
 * through one dispatcher, which by default runs commands on the studio. New content must be stored
 * before widgets are made or updated, and they are filled before the layout places them.
 */
#include "workspace/FooterRow.h"

#include "devices/preview/LivePreview.h"
#include "editing/ClipRecording.h"
#include "editing/ClipEditor.h"
#include "editing/ClipPlaybackButton.h"
#include "editing/ClipReview.h"
#include "editing/RecordingPlaybackControls.h"
#include "kit/Animator.h"
#include "kit/GlassActionButton.h"
#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"
#include "kit/KitText.h"
#include "kit/MicrophoneOutline.h"
#include "kit/Spinner.h"
#include "kit/TransitionEffect.h"
#include "kit/WidgetTransition.h"
#include "platform/KeyCodes.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"
#include "workspace/CaptureControls.h"
#include "workspace/FooterHints.h"
#include "workspace/FooterState.h"
#include "workspace/IslandGeometry.h"
#include "workspace/NarrationChip.h"
#include "workspace/SpringBottomBar.h"
#include "workspace/StackButton.h"
#include "workspace/StageText.h"
#include "workspace/TakeCircleButton.h"
#include "workspace/Workspace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>

#include <cmath>
#include <utility>

namespace glimmet {

namespace {

using Kind = FooterElement::Kind;

constexpr int kClockMilliseconds = 500;

// One line of medium text in the secondary colour, digits optionally all of one width.
class FooterText final : public QWidget {
public:
    // The height is fixed but the width may shrink below the hint, so a crowded row shortens the
    // text instead of pushing its neighbours out.
    FooterText(const QFont& font, QColor color, bool digits) : m_font(font), m_color(color), m_digits(digits) {
        setAttribute(Qt::WA_TranslucentBackground);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void setText(const QString& text) {
        // Refreshes set the same text again and again; leaving early spares the row a new layout.
        if (text == m_text) return;
        m_text = text;
        updateGeometry();
        QWidget::update();
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(m_font);
        // Measured the way it will be drawn: digits of one width need another width than the
        // font's own advances.
        const qreal w = m_digits ? monospacedDigitsWidth(m_font, m_text) : metrics.horizontalAdvance(m_text);
        // Rounded up with one pixel to spare, so a text 41.2 wide asks for 43 and is not cut by a
        // fraction.
        return {int(std::ceil(w)) + 1, int(std::ceil(metrics.height()))};
    }
    // No least width, which is what lets the layout squeeze the text until it is elided.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(m_font);
        painter.setPen(m_color);
        // Tested against the hint, spare pixel included: a text 41.2 wide in 42 pixels counts as
        // not fitting. It is then handed to the elider, and digits fall back to plain drawing
        // because the shortened string was not measured with equal digits.
        const bool fits = sizeHint().width() <= width();
        const QString shown = fits ? m_text : QFontMetricsF(m_font).elidedText(m_text, Qt::ElideRight, width());
        if (m_digits && fits)
            drawMonospacedDigits(painter, rect(), shown, Qt::AlignLeft);
        else
            painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    bool m_digits;
};

// A spinner and the line that says what is being waited for, inset 12 on both sides.
class FooterProgress final : public QWidget {
public:
    FooterProgress() {
        setAttribute(Qt::WA_TranslucentBackground);
        // Installed on the widget first, so whatever is added below becomes its child and is owned
        // by it.
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 0, 12, 0);
        layout->setSpacing(8);
        auto* spinner = new SpinnerView(kSpinnerSide);
        spinner->setFixedSize(int(kSpinnerSide), int(kSpinnerSide));
        m_text = new FooterText(KitFont::font(13, QFont::Medium), Qt::white, true);
        layout->addWidget(spinner);
        // The stretch gives the text all width the spinner leaves, and with it the loss when space
        // runs short.
        layout->addWidget(m_text, 1);
    }
    FooterText* text() const { return m_text; }

private:
    FooterText* m_text;
};

QFont hintFont(const FooterElement& e) { return KitFont::font(e.fontSize, QFont::Medium); }

// Carries a control that stays from where it stood to its new place in the row, drawn shifted by what is left of
// the way. A later change sets out afresh from where it is drawn then.
class Slide final : public QObject {
public:
    // Slide has no meta-object of its own, so findChild cannot look for the type; a running slide
    // is found by this name among the widget's direct children. No other child may bear it, since
    // the result is cast without a check.
    static inline const QString kName = QStringLiteral("FooterSlide");

    // Call it after the widget has its new place, with the place it had before. A control moved
    // from x 100 to 140 starts with an offset of -40. If it is moved on to 160 when a quarter of
    // the way is left, it is drawn at 130; the new offset is 140 - 160 - 10 = -30, and 160 - 30 is
    // 130 again, so nothing jumps.
    static void start(QWidget* widget, QPoint from, const Animation& animation) {
        auto* slide = static_cast<Slide*>(widget->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
        QPointF left = QPointF(from - widget->pos());
        if (slide) {
            left += slide->m_offset * slide->m_progress.value();
            // Deleted at once, not later: its offset has been read, and it must neither be found
            // by name again nor move the widget against its successor.
            delete slide;
        }
        // Nothing left to travel, but the slide just deleted may have left its last shift on the
        // widget, so that is cleared.
        if (left.isNull()) return TransitionEffect::apply(widget, {});
        new Slide(widget, left, animation);
    }

private:
    // The widget is the parent, so a slide dies with the control it moves. Progress counts the
    // part of the way still left, from 1 down to 0.
    Slide(QWidget* widget, QPointF offset, const Animation& animation)
        : QObject(widget), m_widget(widget), m_offset(offset), m_progress(1, this, Animator::shared()) {
        setObjectName(kName);
        connect(&m_progress, &AnimatedValue::valueChanged, this, &Slide::apply);
        // The signal comes from a member of this object, so deletion waits for the event loop;
        // deleting here would destroy the sender while it is still emitting.
        connect(&m_progress, &AnimatedValue::settled, this, [this] {
            TransitionEffect::apply(m_widget, {});
            deleteLater();
        });
        // Applied before the animation starts, so the first frame shows the control where it was
        // and not at its new place.
        apply();
        m_progress.animateTo(0, animation);
    }
    void apply() {
        const QPointF at = m_offset * m_progress.value();
        TransitionEffect::apply(m_widget, {QTransform::fromTranslate(at.x(), at.y()), 1});
    }

    QWidget* m_widget;
    QPointF m_offset;
    AnimatedValue m_progress;
};

}  // namespace

// The workspace is held by reference and has to outlive the row. The signals connected here stand
// for what FooterState reads; a new field there needs its signal here, or the row goes stale until
// something else refreshes it.
FooterRow::FooterRow(Workspace& workspace, QWidget* parent) : QWidget(parent), m_workspace(workspace) {
    setAttribute(Qt::WA_TranslucentBackground);
    useLightLabels(*this);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The studio is asked for at each click. setDispatch replaces this whole function, so then
    // nothing reaches the studio from here.
    m_dispatch = [this](const FooterCommand& command) { run(m_workspace.studio(), command); };
    m_clock.setInterval(kClockMilliseconds);
    connect(&m_clock, &QTimer::timeout, this, &FooterRow::tick);

    Studio& studio = workspace.studio();
    connect(&workspace, &Workspace::changed, this, &FooterRow::refresh);
    // The braces deduce a single type, so a signal can join this list only if its signature is the
    // same as the others'.
    for (auto signal : {&Studio::highlightedShortcutChanged, &Studio::changingShortcutChanged, &Studio::pickedChanged,
                        &Studio::selectedChanged, &Studio::liveTakeStateChanged, &Studio::editorStateChanged,
                        &Studio::voiceChanged, &Studio::liveTakeChanged})
        connect(&studio, signal, this, &FooterRow::refresh);
    connect(&studio.shelf(), &ThoughtShelf::thoughtsChanged, this, &FooterRow::refresh);
    connect(&studio.shelf(), &ThoughtShelf::shelfCountChanged, this, &FooterRow::refresh);
    connect(&studio.phone(), &WirelessLink::stateChanged, this, &FooterRow::refresh);
    connect(&studio.usb(), &UsbScreens::stateChanged, this, &FooterRow::refresh);
    connect(&studio.devBoost(), &DudodezevAzuze::launchingChanged, this, &FooterRow::refresh);
    connect(&studio.devBoost(), &DudodezevAzuze::devicesChanged, this, &FooterRow::refresh);
    connect(&studio.devBoost(), &DudodezevAzuze::selectedDeviceIDChanged, this, &FooterRow::refresh);
    // The state records whether the live picture has a size yet, so a size that arrives or goes
    // has to refresh the row. A source may have no preview.
    for (LivePreview* preview : {studio.phone().preview(), studio.usb().preview()})
        if (preview) connect(preview, &LivePreview::sizeChanged, this, &FooterRow::refresh);
    // With m_built still false this takes the rebuild path and shows the first row without an
    // entrance.
    refresh();
}

FooterRow::~FooterRow() = default;

// Static, so a command can be run with nothing but a studio. Except for the primary button,
// everything needed travels in the command.
void FooterRow::run(Studio& studio, const FooterCommand& command) {
    using CommandKind = FooterCommand::Kind;
    switch (command.kind) {
        case CommandKind::none: return;
        case CommandKind::action: return studio.action(command.text);
        case CommandKind::cancelAndHide: return studio.cancelAndHide();
        case CommandKind::openSettings: return studio.openSettings(command.text);
        case CommandKind::runShortcut: return studio.runShortcut(command.text);
        case CommandKind::stopChangingShortcut: return studio.setChangingShortcut(false);
        case CommandKind::open:
            // A null id names nothing to open, so the click does nothing.
            if (!command.id.isNull()) studio.open(command.id, false, 0);
            return;
        case CommandKind::emptyTrash: return studio.emptyTrash();
        case CommandKind::saveToShelf: return studio.saveToShelf();
        case CommandKind::browse: return studio.browse(command.page);
        case CommandKind::primary: {
            // Read afresh at the moment of the click, while canSave and shiftPreview come from the
            // command as it was drawn. The mode and dock passed here do not matter, because only
            // modifier and marks are used and neither depends on them.
            const PrimaryActionState now = FooterState::read(studio, FooterMode::editor, false).primary;
            // queryKeyboardModifiers asks the window system for the keys held now;
            // keyboardModifiers would give those of the last event Qt received.
            switch (primaryClick(command.shiftPreview, command.canSave,
                                 modifierFlagsForQt(QGuiApplication::queryKeyboardModifiers()), now.modifier,
                                 now.marks)) {
                case PrimaryClick::save: return studio.saveToShelf();
                case PrimaryClick::copy: return studio.shareAndCollapse(std::nullopt, true, false);
                case PrimaryClick::alternateCopy: return studio.shareAndCollapse(std::nullopt, true, true);
            }
            return;
        }
    }
}

// Cheap to call for any change, as equal content leaves the controls alone.
void FooterRow::refresh() {
    const Studio& studio = m_workspace.studio();
    const FooterMode mode = m_workspace.footerMode();
    const FooterState state = FooterState::read(studio, mode, islandGeometry::inlineDock(m_workspace.state()));
    FooterRowContent next = footerHints::footer(state);
    // After the exchange the local holds the old modifier and the member the new one. This must
    // come before the early return, or a later refresh would compare with an outdated modifier.
    const CopyModifier modifier = std::exchange(m_copyModifier, state.primary.modifier);
    // Equal content does not mean an equal recorder: a new take can bring another one under the
    // same row, so the outline is still checked.
    if (m_built && next == m_content) return followMicrophone();
    // Stored before any widget is touched, since make, update and place all read m_content. The
    // old content is kept for matching widgets to elements.
    const FooterRowContent before = std::exchange(m_content, std::move(next));
    const bool sameRow = m_built && m_content.row == before.row && m_content.spacing == before.spacing;
    if (sameRow)
        reconcile(before, modifier != m_copyModifier);
    else
        rebuild(m_built && m_content.row == FooterRowContent::Row::capture);
    m_built = true;
    followMicrophone();
    // Comes after the row is placed, because place finds out whether there is a Finish button.
    updateClock();
}

Animation FooterRow::rowChange() const {
    return m_workspace.reduceMotion() ? Animation::none() : Animation::standard();
}

// Reconcile sorts out elements whose transition is none before asking here, so for them the final
// opacity is only a fallback.
ContentTransition FooterRow::transitionOf(const FooterElement& e) const {
    const bool reduce = m_workspace.reduceMotion();
    switch (e.transition) {
        case FooterElement::Transition::controlReveal: return ContentTransition::controlReveal(reduce);
        case FooterElement::Transition::fadeAndScale:
            return reduce ? ContentTransition::opacity() : ContentTransition::scaleAndFade(kFadeScale);
        case FooterElement::Transition::none: break;
    }
    return ContentTransition::opacity();
}

void FooterRow::rebuild(bool entrance) {
    // Slides go with their widgets, and so does the microphone outline if its host is among them;
    // its QPointer turns null and followMicrophone makes another.
    for (QWidget* widget : m_widgets) delete widget;
    m_widgets.clear();
    // Null results are appended too, so that index i means the same element in both lists.
    for (int i = 0; i < m_content.elements.size(); ++i) m_widgets.append(make(i));
    // Filled in before they are laid out, so they take their places at their sizes.
    for (int i = 0; i < m_widgets.size(); ++i)
        if (m_widgets[i]) update(i, Animation::none());
    place();
    // Another row replaces this one at once; the capture controls' row comes in as a control is revealed.
    delete WidgetTransition::of(this);
    // A transition cut short above may have left the row half faded or moved, so its effect is
    // reset even when no new one follows.
    TransitionEffect::apply(this, {});
    if (!entrance) return;
    auto* transition = new WidgetTransition(this, ContentTransition::controlReveal(m_workspace.reduceMotion()), false);
    transition->arrive(rowChange());
}

namespace {

// A kind of 3 with length 12 and editor 0 gives "3/12/0". As the editor is part of it, an element
// without a key is not carried over from one editor to the next.
QString shapeOf(const FooterElement& e) {
    return QStringLiteral("%1/%2/%3").arg(int(e.kind)).arg(e.length).arg(quint64(e.editor));
}

// Who each element is: its key; or, for one without, its place among the others without a key, as long as
// those keep their kinds and measures (otherwise they are all new, as a row of another shape is).
QStringList identities(const QList<FooterElement>& elements) {
    // The shape of all keyless elements has to be known before the first id is made. With keyless
    // shapes 1/0/0 and 2/8/0 around an element keyed "mic", the ids are "1/0/0,2/8/0@0", "#mic"
    // and "1/0/0,2/8/0@1". One more keyless element changes both outer ids but not "#mic". A
    // keyless id starts with a number, so it cannot collide with a key.
    QStringList shape;
    for (const FooterElement& e : elements)
        if (e.key.isEmpty()) shape << shapeOf(e);
    const QString row = shape.join(u',');
    QStringList ids;
    int place = 0;
    for (const FooterElement& e : elements)
        ids << (e.key.isEmpty() ? row + QStringLiteral("@") + QString::number(place++) : QStringLiteral("#") + e.key);
    return ids;
}

}  // namespace

// Works in a fixed order: match old and new elements, send off what is gone, note where the kept
// ones stand, update, place, then start the slides and arrivals. The positions must be noted
// before place moves the widgets, and slides and arrivals need the new ones.
void FooterRow::reconcile(const FooterRowContent& before, bool modifierChanged) {
    const QStringList was = identities(before.elements);
    const QStringList is = identities(m_content.elements);
    const QList<QWidget*> previous = std::exchange(m_widgets, {});
    QList<bool> kept(previous.size(), false);
    QList<int> arriving;
    QList<Animation> changes;
    for (int i = 0; i < m_content.elements.size(); ++i) {
        const FooterElement& e = m_content.elements[i];
        // Finds the first match, so keys have to differ within a row; two elements with one key
        // would claim the same widget.
        const int j = was.indexOf(is[i]);
        // The kind must agree as well, because update casts the widget by the element's kind. A
        // slot that had no widget goes to make again, which may now have something to show.
        if (j >= 0 && previous[j] && before.elements[j].kind == e.kind) {
            kept[j] = true;
            m_widgets.append(previous[j]);
            changes.append(changeOf(before.elements[j], e, modifierChanged));
            continue;
        }
        QWidget* widget = make(i);
        m_widgets.append(widget);
        // A new control is filled in without animation; its arrival is the only movement it makes.
        changes.append(Animation::none());
        if (widget && e.transition != FooterElement::Transition::none) arriving.append(i);
    }
    // What went leaves as its transition says, where it stood; the rest of the row takes its new places.
    for (int j = 0; j < previous.size(); ++j) {
        QWidget* widget = previous[j];
        if (kept[j] || !widget) continue;
        // Taken out of the layout but still a child of the row, so it stays visible at its old
        // place while the others close up. It is no longer in m_widgets either, so clicks on it
        // find no index and are dropped.
        m_layout->removeWidget(widget);
        const FooterElement& gone = before.elements[j];
        if (gone.transition == FooterElement::Transition::none) {
            delete widget;
            continue;
        }
        // One still on its way in turns back from where it is.
        WidgetTransition* transition = WidgetTransition::of(widget);
        if (!transition) transition = new WidgetTransition(widget, transitionOf(gone), true);
        // A false answer means no departure is under way, so the widget is deleted here.
        if (!transition->leave(rowChange())) delete widget;
    }
    // These are layout positions. A slide shifts only the drawing, and Slide::start adds what is
    // left of it.
    QHash<QWidget*, QPoint> stood;
    for (int j = 0; j < previous.size(); ++j)
        if (kept[j]) stood.insert(previous[j], previous[j]->pos());
    // Before place, so the layout works with the size hints of the new titles and texts.
    for (int i = 0; i < m_widgets.size(); ++i)
        if (m_widgets[i]) update(i, changes[i]);
    place();
    // Those that stay move to their new places with the change instead of jumping there.
    if (!rowChange().isImmediate()) {
        // A control still arriving is not slid as well, so two effects do not compete for one
        // widget.
        for (auto it = stood.cbegin(); it != stood.cend(); ++it)
            if (!WidgetTransition::of(it.key()) && it.key()->pos() != it.value())
                Slide::start(it.key(), it.value(), rowChange());
    }
    for (int i : arriving) {
        auto* transition = new WidgetTransition(m_widgets[i], transitionOf(m_content.elements[i]), false);
        transition->arrive(rowChange());
    }
}

// Chooses by what differs: the round buttons animate only when their active state flips, and the
// primary button has its own spring when the held modifier is what changed. A title that changes
// alone does not set a round button moving.
Animation FooterRow::changeOf(const FooterElement& from, const FooterElement& to, bool modifierChanged) const {
    if (m_workspace.reduceMotion()) return Animation::none();
    switch (to.kind) {
        case Kind::micButton: return from.active != to.active ? Animation::island() : Animation::none();
        case Kind::freezeButton: return from.active != to.active ? kFreezeSpring : Animation::none();
        case Kind::primaryAction: return modifierChanged ? SpringBottomBar::kCopyModifierSpring : Animation::standard();
        default: return Animation::standard();
    }
}

// Empties the layout and fills it again in element order. Deleting a layout item leaves its widget
// alive, so kept controls survive this.
void FooterRow::place() {
    while (QLayoutItem* item = m_layout->takeAt(0)) delete item;
    // Indices may have shifted, so the Finish button is looked for again; -1 means the row has
    // none and the clock stays off.
    m_finish = -1;
    m_layout->setSpacing(int(m_content.spacing));
    bool flexible = false;
    for (const FooterElement& e : m_content.elements) flexible = flexible || e.kind == Kind::gap;
    // A row without a flexible space sits in the middle of the bar.
    if (!flexible) m_layout->addStretch(1);
    for (int i = 0; i < m_content.elements.size(); ++i) {
        const FooterElement& e = m_content.elements[i];
        switch (e.kind) {
            // At least its length, and it takes the free width of the row; a spacer below keeps
            // exactly its length.
            case Kind::gap: m_layout->addItem(new QSpacerItem(int(e.length), 0, QSizePolicy::MinimumExpanding)); break;
            case Kind::spacer: m_layout->addSpacing(int(e.length)); break;
            default:
                // An element without a widget takes no place, for example playback controls when
                // there is no clip editor.
                if (!m_widgets[i]) break;
                m_layout->addWidget(m_widgets[i], 0, Qt::AlignVCenter);
                // On show from this frame on, not from the layout's later turn, so an arrival starts in sight.
                if (!m_widgets[i]->testAttribute(Qt::WA_WState_ExplicitShowHide)) m_widgets[i]->show();
        }
        // The Finish button is known by its stop glyph. The kind is tested as well because tick
        // casts this widget to GlassActionButton.
        if (m_widgets[i] && e.button.glyph == GlimmetGlyph::stop && e.kind == Kind::button) m_finish = i;
    }
    if (!flexible) m_layout->addStretch(1);
    // Arrivals start from their places.
    m_layout->activate();
}

// Returns a widget without a parent, which belongs to the row once place adds it, or null if the
// element has nothing to show. What can change later is set by update, which has to follow.
QWidget* FooterRow::make(int index) {
    const FooterElement& e = m_content.elements[index];
    switch (e.kind) {
        case Kind::button:
        case Kind::primaryAction: {
            const FooterButton& b = e.button;
            auto* button = new GlassActionButton(b.title, b.glyph, std::nullopt, b.keycap, b.emphasis, false, b.loading,
                                                 b.elapsed);
            // The index is looked up at the click, not captured, because a kept button can move to
            // another index when its neighbours come or go.
            connect(button, &QAbstractButton::clicked, this, [this, button] { click(m_widgets.indexOf(button)); });
            return button;
        }
        // Font and digit style are settled here; update changes only the words.
        case Kind::hint: return new FooterText(hintFont(e), secondaryTextColor(), e.monospacedDigits);
        case Kind::progress: return new FooterProgress;
        case Kind::micButton:
        case Kind::freezeButton: {
            auto* button = new TakeCircleButton;
            connect(button, &QAbstractButton::clicked, this, [this, button] { click(m_widgets.indexOf(button)); });
            return button;
        }
        case Kind::narrationChip: {
            auto* chip = new NarrationChip;
            // The chip, not its inner button, stands in m_widgets, so the chip is looked up.
            // Continue runs the element's button, and remove its secondary one.
            connect(chip->continueButton(), &QAbstractButton::clicked, this,
                    [this, chip] { click(m_widgets.indexOf(chip)); });
            connect(chip->removeButton(), &QAbstractButton::clicked, this,
                    [this, chip] { click(m_widgets.indexOf(chip), true); });
            return chip;
        }
        case Kind::stackButton: return new StackButton(m_workspace.studio(), e.count);
        case Kind::clipPlayback: {
            // Null both without an editor and with an editor of another type; the slot then stays
            // empty.
            auto* clip = dynamic_cast<ClipEditor*>(m_workspace.studio().editor());
            return clip ? new ClipPlaybackButton(clip) : nullptr;
        }
        case Kind::playbackControls: {
            auto* clip = dynamic_cast<ClipEditor*>(m_workspace.studio().editor());
            if (!clip) return nullptr;
            auto* inset = new QWidget;
            inset->setAttribute(Qt::WA_TranslucentBackground);
            auto* layout = new QHBoxLayout(inset);
            // The element's length is the space before the controls, kept inside the wrapper so
            // that the row treats both as one widget.
            layout->setContentsMargins(int(e.length), 0, 0, 0);
            layout->addWidget(new RecordingPlaybackControls(clip));
            return inset;
        }
        // Filled by the bar that owns it.
        case Kind::gap:
        case Kind::spacer: return nullptr;
    }
    return nullptr;
}

// The widget must have been made for this element's kind, since the casts are unchecked, and it
// must not be null; callers skip empty slots.
void FooterRow::update(int index, const Animation& change) {
    const FooterElement& e = m_content.elements[index];
    QWidget* widget = m_widgets[index];
    const FooterButton& b = e.button;
    switch (e.kind) {
        case Kind::button:
        case Kind::primaryAction: {
            auto* button = static_cast<GlassActionButton*>(widget);
            button->setTitle(b.title);
            button->setGlyph(b.glyph, change);
            button->setKeycap(b.keycap, change);
            button->setEmphasis(b.emphasis);
            button->setLoading(b.loading);
            // Always without animation, so the clock steps from one reading to the next even when
            // the rest of the button animates.
            button->setElapsed(b.elapsed, Animation::none());
            button->setEnabled(b.enabled);
            button->setToolTip(b.help);
            break;
        }
        case Kind::hint: {
            auto* text = static_cast<FooterText*>(widget);
            text->setText(e.text);
            // Screen readers get the visible text unless the element brings a name of its own.
            text->setAccessibleName(b.accessibleName.isEmpty() ? e.text : b.accessibleName);
            break;
        }
        case Kind::progress: {
            auto* progress = static_cast<FooterProgress*>(widget);
            progress->text()->setText(e.text);
            progress->setAccessibleName(e.text);
            break;
        }
        case Kind::micButton: {
            auto* button = static_cast<TakeCircleButton*>(widget);
            // The glyph stays the same and only the colour and the faint red fill tell an active
            // microphone, whereas the freeze button below swaps its glyph too.
            button->setLook(GlimmetGlyph::narrate, e.active ? GlimmetColor::red() : QColor(Qt::white),
                            e.active ? std::optional(withOpacity(GlimmetColor::red(), 0.18)) : std::nullopt, change);
            button->setEnabled(b.enabled);
            button->setAccessibleName(b.title);
            button->setToolTip(b.help);
            break;
        }
        case Kind::freezeButton: {
            auto* button = static_cast<TakeCircleButton*>(widget);
            button->setLook(e.active ? GlimmetGlyph::play : GlimmetGlyph::pause,
                            e.active ? GlimmetColor::amber() : QColor(Qt::white),
                            e.active ? std::optional(withOpacity(GlimmetColor::amber(), 0.18)) : std::nullopt, change);
            button->setEnabled(b.enabled);
            button->setAccessibleName(b.title);
            button->setToolTip(b.help);
            break;
        }
        case Kind::narrationChip: static_cast<NarrationChip*>(widget)->setElement(e); break;
        case Kind::stackButton: static_cast<StackButton*>(widget)->setFileCount(e.count); break;
        // The playback widgets were given their clip when they were made and have nothing to fill
        // in here.
        default: break;
    }
}

// An index of -1, from a control already on its way out, ends here without running anything.
void FooterRow::click(int index, bool secondary) {
    if (index < 0 || index >= m_content.elements.size()) return;
    const FooterElement& e = m_content.elements[index];
    const FooterButton& b = secondary ? e.secondary : e.button;
    // Tested on the content, so a command that is disabled does not run even if its widget still
    // sends a click.
    if (!b.enabled) return;
    m_dispatch(b.command);
}

// Installed on the outline's host only to watch its size. An earlier host may still carry the
// filter, but it no longer matches the outline's parent. The event is passed on, not consumed.
bool FooterRow::eventFilter(QObject* watched, QEvent* event) {
    // The outline lies over its control, whose width springs.
    if (event->type() == QEvent::Resize && m_outline && watched == m_outline->parentWidget())
        m_outline->setGeometry(m_outline->parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// A hidden row has no running clock, so it may have to be started again here.
void FooterRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateClock();
}

void FooterRow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateClock();
}

// Started only when idle: start on a running QTimer begins its interval anew, and refreshes coming
// faster than every half second would keep the tick from firing.
void FooterRow::updateClock() {
    const bool wanted = m_finish >= 0 && isVisible();
    if (wanted && !m_clock.isActive())
        m_clock.start();
    else if (!wanted)
        m_clock.stop();
}

void FooterRow::tick() {
    if (m_finish < 0 || m_finish >= m_widgets.size() || !m_widgets[m_finish]) return;
    FooterState take;
    // readTake does not set the mode, so it is told from the Finish button's own command: "r" ends
    // a recording, and any other text is taken as a narration.
    take.mode = m_content.elements[m_finish].button.command.text == QStringLiteral("r") ? FooterMode::recording
                                                                                        : FooterMode::narrating;
    FooterState::readTake(m_workspace.studio(), take);
    const QString clock = ClipReview::formatClock(captureControls::finishElapsed(take));
    // Written back to the content as well, so the next refresh compares with what the button
    // really shows.
    m_content.elements[m_finish].button.elapsed = clock;
    // Only the button's own text changes; nothing else of the row is laid out or repainted.
    static_cast<GlassActionButton*>(m_widgets[m_finish])->setElapsed(clock, Animation::none());
}

// Keeps two things in step separately: which widget carries the outline, and which recorder drives
// it. Either can change without the other. If several elements ask for the outline, the last one
// with a widget gets it.
void FooterRow::followMicrophone() {
    int host = -1;
    for (int i = 0; i < m_content.elements.size(); ++i)
        if (m_content.elements[i].micOutline && m_widgets[i]) host = i;
    ClipRecording* mic = host >= 0 ? takeMicrophone(m_workspace.studio()) : nullptr;
    QWidget* parent = host >= 0 ? m_widgets[host] : nullptr;
    // Also reached when no element wants an outline, as the parent is then null. The QPointer is
    // null after the delete, which lets a new outline be made below.
    if (m_outline && m_outline->parentWidget() != parent) delete m_outline;
    if (mic != m_mic) {
        // The old connection is cut first, or the former recorder would go on moving the outline
        // of the new take.
        disconnect(m_micLevel);
        m_mic = mic;
        if (mic)
            m_micLevel = connect(mic, &ClipRecording::levelChanged, this, [this] {
                // The outline and the recorder can each be gone while the connection stands, so
                // both are checked.
                if (m_outline && m_mic) m_outline->setLevel(m_mic->level());
            });
    }
    if (!parent || m_outline) return;
    m_outline = new MicrophoneOutline(parent);
    m_outline->setGeometry(parent->rect());
    parent->installEventFilter(this);
    // A level is set at once, since the signal reports only later changes; without a recorder the
    // outline rests at 0.
    m_outline->setLevel(mic ? mic->level() : 0);
    m_outline->show();
}

}  // namespace glimmet
