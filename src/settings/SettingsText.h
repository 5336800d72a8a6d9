#pragma once

#include <QLabel>

namespace glimmet {

// A line or paragraph of settings text in one of three tones. The tone's colour follows the light or dark
// palette the label inherits.
class SettingsText : public QLabel {
    Q_OBJECT
public:
    enum class Tone { primary, secondary, amber };

    // A heading is read as one by assistive technology; Qt makes the label's accessible interface while
    // it is being built, so this cannot change later.
    SettingsText(const QString& text, const QFont& font, Tone tone = Tone::primary, bool heading = false);

    Tone tone() const { return m_tone; }
    // Wraps onto as many lines as it needs.
    void setWrapping(bool wraps);
    bool isHeading() const { return m_heading; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void followScheme();

    Tone m_tone;
    bool m_heading = false;
};

}  // namespace glimmet
