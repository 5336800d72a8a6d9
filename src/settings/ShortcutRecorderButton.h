#pragma once

#include <QAbstractButton>

namespace glimmet {

class TactileButtonStyle;

// The amber button that shows the show/hide chord, or "Press shortcut…" while it waits for one.
class ShortcutRecorderButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShortcutRecorderButton(QWidget* parent = nullptr);

    void setChordLabel(const QString& label);
    void setRecording(bool recording);
    bool recording() const { return m_recording; }
    // The text shown now.
    QString label() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_chordLabel;
    bool m_recording = false;
    TactileButtonStyle* m_tactile;
};

}  // namespace glimmet
