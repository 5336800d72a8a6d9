#pragma once

#include "kit/AnimatedValue.h"
#include "settings/CopyPreviewTexts.h"

#include <QWidget>

namespace glimmet {

// Which copy Return and Option-Return give: Return copies as the preference says, Option-Return the other
// way. Watches the Option key while shown. Always drawn dark, whatever the appearance around it.
class CopyShortcutPreview : public QWidget {
    Q_OBJECT
public:
    explicit CopyShortcutPreview(bool includeDetails, QWidget* parent = nullptr);

    void setIncludeDetails(bool on);
    bool includeDetails() const { return m_includeDetails; }
    bool optionDown() const { return m_optionDown; }
    void setOptionDown(bool down);
    CopyPreviewTexts texts() const { return copyPreviewTexts(m_includeDetails, m_optionDown); }

    static QColor background();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    bool m_includeDetails;
    bool m_optionDown = false;
    bool m_watching = false;
    // 0 to 1: how far the tile has turned towards the agent copy, and how far the ⌥ cap has come in.
    AnimatedValue m_details;
    AnimatedValue m_option;
};

}  // namespace glimmet
