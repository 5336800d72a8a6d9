#pragma once

#include "kit/Animation.h"
#include "kit/ContentTransition.h"
#include "kit/MicrophoneOutline.h"
#include "studio/Page.h"
#include "workspace/FooterElement.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace glimmet {

class ClipRecording;
class Studio;
class Workspace;

// The footer row of the current footer mode, rebuilt from the pure footer functions whenever what they read
// changes. Inside one row the controls that stay update in place (their titles, spinners and looks animate),
// and those that come or go run their transitions on the controller's spring; another row replaces it at once.
// While a take runs, the Finish clock alone is repainted every half second, and the microphone outline follows
// the recorder's level by itself.
class FooterRow final : public QWidget {
    Q_OBJECT
public:
    using Dispatch = std::function<void(const FooterCommand&)>;

    // The selection count comes and goes grown from this scale about its centre.
    static constexpr double kFadeScale = 0.92;
    // What a change of the frozen picture moves the freeze button's look on; the microphone's is the island's.
    static inline const Animation kFreezeSpring = Animation::spring(0.2, 0.85);

    explicit FooterRow(Workspace& workspace, QWidget* parent = nullptr);
    ~FooterRow() override;

    // Where clicks go; by default to the controller.
    void setDispatch(Dispatch dispatch) { m_dispatch = std::move(dispatch); }
    static void run(Studio& studio, const FooterCommand& command);

    const FooterRowContent& content() const { return m_content; }
    // The widget of each element, in order; none for spaces and for slots filled elsewhere.
    const QList<QWidget*>& elementWidgets() const { return m_widgets; }
    MicrophoneOutline* micOutline() const { return m_outline; }
    bool clockRunning() const { return m_clock.isActive(); }

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the row anew, at once; with `entrance` it comes in as a control is revealed.
    void rebuild(bool entrance);
    // Moves from `before` to the content now: kept controls update, new ones arrive, gone ones leave.
    void reconcile(const FooterRowContent& before, bool modifierChanged);
    // Puts the widgets of the content now in the layout, in order.
    void place();
    Animation rowChange() const;
    ContentTransition transitionOf(const FooterElement& e) const;
    // What carries a kept control's change of look.
    Animation changeOf(const FooterElement& from, const FooterElement& to, bool modifierChanged) const;
    QWidget* make(int index);
    void update(int index, const Animation& change);
    void click(int index, bool secondary = false);
    void tick();
    void updateClock();
    void followMicrophone();

    Workspace& m_workspace;
    Dispatch m_dispatch;
    FooterRowContent m_content;
    QHBoxLayout* m_layout;
    QList<QWidget*> m_widgets;
    QTimer m_clock;
    int m_finish = -1;
    bool m_built = false;
    CopyModifier m_copyModifier = CopyModifier::none;
    QPointer<ClipRecording> m_mic;
    QPointer<MicrophoneOutline> m_outline;
    QMetaObject::Connection m_micLevel;
};

}  // namespace glimmet
