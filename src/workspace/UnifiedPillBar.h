#pragma once

#include "kit/AnimatedValue.h"
#include "studio/PillTexts.h"

#include <QWidget>

namespace glimmet {

class DragSource;
class GlassActionButton;
class GlassIconButton;
class PillThumbnail;
class Studio;

// The pill's main area: for assistive technology one button, read as the headline and subline, whose
// press does what a click does.
class PillMainArea final : public QWidget {
    Q_OBJECT
public:
    explicit PillMainArea(Studio& studio);
    Q_INVOKABLE void accessibilityPress();

private:
    Studio& m_studio;
};

// What the island shows after a copy or a save: the capture's round thumbnail with its badge, a headline
// and a subline about where the copy stands, and Dismiss (or Copy when a copy has to be retried). The main
// area clicks to copy again or reopen and drags the files out. Everything shown is the controller's.
class UnifiedPillBar final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kMainHelp = QStringLiteral("Drag into any app · Click to reopen");
    // Changes of the pill's state spring with this.
    static const Animation& stateAnimation();

    explicit UnifiedPillBar(Studio& studio, QWidget* parent = nullptr);

    PillTexts texts() const { return m_texts; }
    PillThumbnail* thumbnail() const { return m_thumbnail; }
    // Over the main area while the pill stands for a thought.
    DragSource* dragSource() const { return m_drag; }
    QWidget* mainArea() const { return m_main; }
    GlassActionButton* copyButton() const { return m_copy; }
    GlassIconButton* dismissButton() const { return m_dismiss; }
    // 0 … 1: how far the thumbnail has come in.
    double thumbnailPresence() const { return m_thumbnailPresence.value(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Texts;
    void follow();
    void placeMain();

    Studio& m_studio;
    PillMainArea* m_main;
    PillThumbnail* m_thumbnail;
    Texts* m_textView;
    DragSource* m_drag;
    GlassActionButton* m_copy;
    GlassIconButton* m_dismiss;
    PillTexts m_texts;
    AnimatedValue m_thumbnailPresence;
};

}  // namespace glimmet
