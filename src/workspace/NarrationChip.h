#pragma once

#include "workspace/FooterElement.h"

#include <QAbstractButton>
#include <QWidget>

namespace glimmet {

// The capsule that stands for an existing narration in the editor: its length (a click continues it) and a
// close button that removes it.
class NarrationChip final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 40;

    explicit NarrationChip(QWidget* parent = nullptr);

    // The chip element's clock, and the names and help of its continue and remove parts.
    void setElement(const FooterElement& element);
    QString clock() const { return m_clock; }
    QAbstractButton* continueButton() const { return m_continue; }
    QAbstractButton* removeButton() const { return m_remove; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal continueWidth() const;

    QString m_clock;
    QAbstractButton* m_continue;
    QAbstractButton* m_remove;
};

}  // namespace glimmet
