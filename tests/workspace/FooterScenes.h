/*
 * Puts a StudioHarness into a named state, builds the workspace on it, and reduces what a command
 * changed to one string that tests can compare. A SceneCase supplies the arrangement and the
 * footer mode expected from it; Scene runs the arrangement before it creates the Workspace and the
 * Observed. A test then acts through click() or through the KeyPress that pressFor() makes from a
 * label given by keysOf(), and reads observed->now() afterwards. Two scenes built from the same
 * arrangement can be compared this way although they share no objects.
 */
#pragma once

#include "workspace/FooterRow.h"
#include "workspace/NarrationChip.h"
#include "workspace/SpringBottomBar.h"
#include "workspace/Workspace.h"

#include "platform/KeyCodes.h"
#include "platform/Screens.h"
#include "studio/StudioHarness.h"
#include "workspace/FooterElement.h"

#include <functional>
#include <memory>
#include <vector>

// The controller states the footer tests look at, one per footer row.
namespace glimmet::test {

using Arrange = std::function<void(StudioHarness&)>;

// qobject_cast gives null for a bottom bar of another class; Scene::row() dereferences the result,
// so it needs a SpringBottomBar.
inline SpringBottomBar* barOf(Workspace& workspace) { return qobject_cast<SpringBottomBar*>(workspace.bottomBar()); }

// The keys a control names: its keycap, and those its help text gives after two spaces ("↩ or R").
inline QStringList keysOf(const FooterButton& b) {
    QStringList keys;
    if (b.keycap) keys << *b.keycap;
    // Takes what follows the first double space and cuts it at the first " · ". "Finish  ↩ or R ·
    // more" gives "↩ or R", hence ↩ and R; with a keycap of ↩ only R is added. Help without a
    // double space gives an empty string, which SkipEmptyParts turns into no keys.
    const QString named = b.help.section(QStringLiteral("  "), 1).section(QStringLiteral(" · "), 0, 0);
    for (const QString& key : named.split(QStringLiteral(" or "), Qt::SkipEmptyParts))
        if (!keys.contains(key)) keys << key;
    return keys;
}

// Strips at most one prefix, Shift+ or Ctrl+, then maps the rest. "N" becomes the character n,
// "Shift+N" becomes N with shift, and "Ctrl+," becomes a comma with the command modifier. Only
// Return, Escape, Tab and Space get a key code here; the others are told by their characters.
inline KeyPress pressFor(const QString& label) {
    KeyPress p;
    QString key = label;
    if (key.startsWith(QStringLiteral("Shift+"))) {
        p.modifiers |= kModifierShift;
        key = key.mid(6);
    } else if (key.startsWith(QStringLiteral("Ctrl+"))) {
        p.modifiers |= kModifierCommand;
        key = key.mid(5);
    }
    if (key == QStringLiteral("↩")) {
        p.keyCode = keycode::kReturn;
        p.characters = p.charactersIgnoringModifiers = QStringLiteral("\r");
    } else if (key == QStringLiteral("Esc")) {
        p.keyCode = keycode::kEscape;
        p.characters = p.charactersIgnoringModifiers = QStringLiteral("\x1b");
    } else if (key == QStringLiteral("Tab")) {
        p.keyCode = keycode::kTab;
        p.characters = p.charactersIgnoringModifiers = QStringLiteral("\t");
    } else if (key == QStringLiteral("Space")) {
        p.keyCode = keycode::kSpace;
        p.characters = p.charactersIgnoringModifiers = QStringLiteral(" ");
    } else if (key == QStringLiteral("?")) {
        // The label "?" carries no prefix, so the shift it is typed with is added here.
        p.modifiers |= kModifierShift;
        p.characters = QStringLiteral("?");
        p.charactersIgnoringModifiers = QStringLiteral("?");
    } else {
        // A letter or digit as typed: upper case only with shift held.
        p.characters = p.charactersIgnoringModifiers = (p.modifiers & kModifierShift) ? key : key.toLower();
    }
    return p;
}

// What the controller, its sources and its seams show after a command: everything a click or a key can change.
class Observed {
public:
    // The slot writes through this but is tied to the studio's lifetime, so the object must stay
    // at one address and outlive any settings request. Requests made before construction are not
    // recorded.
    explicit Observed(StudioHarness& h) : m_h(h) {
        QObject::connect(h.studio.get(), &Studio::settingsRequested, h.studio.get(),
                         [this](const QString& section) { m_settings << section; });
    }
    // Each part keeps its place even when empty, so a flag going out changes the string as surely
    // as one coming on. Selected ids are counted rather than listed, since separately built scenes
    // make their own ids. The call lists also hold what the arrangement caused, which is harmless
    // between scenes arranged alike. A null takeCalls reads as an empty list.
    QString now() const {
        const Studio& s = *m_h.studio;
        QStringList parts{pageName(s.page()),
                          s.shortcuts() ? "help" : "",
                          s.changingShortcut() ? "changingChord" : "",
                          s.choosingDeviceForMovie() ? "chooser" : "",
                          s.revealCode() ? "code" : "",
                          s.writing() ? "writing" : "",
                          s.busy() ? "busy" : "",
                          s.isNarrating() ? "narrating" : "",
                          s.hasLiveTake() ? "take" : "",
                          s.hasEditor() ? "editor" : "",
                          QString::number(s.ids().size()),
                          QStringLiteral("phone:") + m_h.phone->calls.join(u','),
                          QStringLiteral("usb:") + m_h.usb->calls.join(u','),
                          QStringLiteral("take:") + (m_h.editing->takeCalls ? m_h.editing->takeCalls->join(u',') : ""),
                          QStringLiteral("settings:") + m_settings.join(u','),
                          QStringLiteral("shown:%1 out:%2").arg(m_h.shell->visible).arg(m_h.shell->orderOutCalls),
                          QStringLiteral("shelf:%1/%2/%3")
                              .arg(s.shelf().shelfCount())
                              .arg(s.shelf().sharedCount())
                              .arg(s.shelf().trashCount()),
                          s.info()};
        return parts.join(u'|');
    }

private:
    StudioHarness& m_h;
    QStringList m_settings;
};

// A controller in the state `arrange` makes, its root view, and what it shows.
struct Scene {
    // The order matters: the workspace first sees the state already arranged, and settings
    // requests made while arranging stay out of the Observed.
    explicit Scene(const Arrange& arrange) : h(nullptr, {}, false, nullptr, true) {
        h.studio->show();
        arrange(h);
        workspace = std::make_unique<Workspace>(*h.studio);
        observed = std::make_unique<Observed>(h);
    }
    FooterRow& row() const { return *barOf(*workspace)->footer(); }

    // Declared first so that it is destroyed last: the workspace and the Observed both hold on to
    // it.
    StudioHarness h;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<Observed> observed;
};

// A NarrationChip is clicked through its continue button. Null and other widgets are left alone.
inline void click(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->click();
    if (auto* chip = qobject_cast<NarrationChip*>(widget)) return chip->continueButton()->click();
}

// One row of the table. A key in quiet still has to leave click and press equal and is only
// excused from changing something; a key in other is not compared at all.
struct SceneCase {
    const char* name;
    FooterMode mode;
    Arrange arrange;
    // Keys whose command leaves nothing to observe here: the narration recorder is not faked.
    QStringList quiet = {};
    // Keys that mean something else in this state.
    QStringList other = {};
};

inline const Arrange companionReady = [](StudioHarness& h) {
    h.phone->become(WirelessPhase::ready);
    h.phone->picture.markDirectStreamActive(QSize(1179, 2556));
};

inline std::vector<SceneCase> scenes() {
    // Returns the new thought's id for the trash and editor cases. The arrangements outlive this
    // call, so they capture the lambda by value.
    const auto thoughtOnShelf = [](StudioHarness& h) {
        return h.shelf().add(h.png(QStringLiteral("a.png")), std::nullopt, ThoughtBucket::shelf);
    };
    return {
        {"connect", FooterMode::connect, [](StudioHarness&) {}},
        {"connect with an invitation", FooterMode::connect, [](StudioHarness& h) { h.phone->listen(); }},
        {"connect with two USB devices", FooterMode::connect,
         [](StudioHarness& h) {
             h.usb->attach({UsbDevice{"a", "Ada’s iPhone"}, UsbDevice{"b", "Grace’s iPad"}});
         }},
        {"help panel", FooterMode::shortcuts, [](StudioHarness& h) { h.studio->action("?"); }},
        {"help panel with a highlight", FooterMode::shortcuts,
         [](StudioHarness& h) {
             h.studio->action("?");
             h.studio->setHighlightedShortcut("1");
         }},
        // While a new chord is recorded every key but Escape and Delete is taken as the chord.
        {"help panel recording a chord",
         FooterMode::shortcuts,
         [](StudioHarness& h) {
             h.studio->action("?");
             h.studio->runShortcut("changeChord");
         },
         {},
         {"Ctrl+,"}},
        {"device chooser", FooterMode::chooseDevice,
         [](StudioHarness& h) {
             h.usb->attach({UsbDevice{"a", "Ada’s iPhone"}, UsbDevice{"b", "Grace’s iPad"}});
             // The two devices alone leave the footer in connect mode, as the case further up
             // shows; this flag is what brings the chooser.
             h.studio->setChoosingDeviceForMovie(true);
         }},
        {"live", FooterMode::live, companionReady},
        {"live with a stack", FooterMode::live,
         [](StudioHarness& h) {
             companionReady(h);
             h.studio->setOpenThoughtID(
                 h.shelf().add(h.png(QStringLiteral("s.png")), std::nullopt, ThoughtBucket::draft));
         }},
        {"starting a recording", FooterMode::startingRecording,
         [](StudioHarness& h) {
             companionReady(h);
             h.studio->action("r");
         }},
        {"recording", FooterMode::recording,
         [](StudioHarness& h) {
             // Differs from the case before only in the phone reporting its start, which moves the
             // footer from startingRecording to recording.
             companionReady(h);
             h.studio->action("r");
             h.phone->startRecordingAt(h.clock->now());
         }},
        {"shelf", FooterMode::shelf,
         [=](StudioHarness& h) {
             thoughtOnShelf(h);
             h.studio->browse(Page::shelf);
         }},
        {"trash", FooterMode::trash,
         [=](StudioHarness& h) {
             h.shelf().move({thoughtOnShelf(h)}, ThoughtBucket::trash, Date::now());
             h.studio->browse(Page::trash);
         }},
        {"editor",
         FooterMode::editor,
         [=](StudioHarness& h) {
             const QUuid id = thoughtOnShelf(h);
             h.studio->open(id, false, 0);
         },
         {"N"}},
    };
}

}  // namespace glimmet::test
