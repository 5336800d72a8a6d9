#pragma once

#include <QLabel>

namespace glimmet {

// A line or paragraph of settings text in one of three tones. The tone's colour follows the light or dark
// palette the label inherits.
class SettingsText : public QLabel {
    Q_OBJECT
public:
    enum class Tone { primary, secondary, amber };

    SettingsText(const QString& text, const QFont& font, Tone tone = Tone::primary, QWidget* parent = nullptr);

    Tone tone() const { return m_tone; }
    // Wraps onto as many lines as it needs.
    void setWrapping(bool wraps);

protected:
    void changeEvent(QEvent* event) override;

private:
    void followScheme();

    Tone m_tone;
};

}  // namespace glimmet
