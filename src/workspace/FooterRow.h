#pragma once

#include "kit/MicrophoneOutline.h"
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
// changes. A change inside one mode updates the controls in place (their titles and spinners animate); a
// change of the row's shape swaps it at once. While a take runs, the Finish clock alone is repainted every
// half second, and the microphone outline follows the recorder's level by itself.
class FooterRow final : public QWidget {
    Q_OBJECT
public:
    using Dispatch = std::function<void(const FooterCommand&)>;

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
    void rebuild();
    void apply();
    QWidget* make(int index);
    void update(int index);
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
    QPointer<ClipRecording> m_mic;
    QPointer<MicrophoneOutline> m_outline;
    QMetaObject::Connection m_micLevel;
};

}  // namespace glimmet
