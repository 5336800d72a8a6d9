#pragma once

#include "kit/AnimatedValue.h"
#include "kit/GlassButtonBase.h"
#include "workspace/HeaderRules.h"

#include <QList>
#include <QWidget>

namespace glimmet {

class Studio;
class GalleryTabButton;

// The Shelf / Shared / Trash tabs on a glass capsule. A white capsule lies behind the selected tab and
// slides to the next one when the page changes.
class GallerySwitcher final : public QWidget {
    Q_OBJECT
public:
    GallerySwitcher(Studio& studio, bool reduceMotion, QWidget* parent = nullptr);

    // Counts and selection; a change of page slides the highlight.
    void setTabs(const QList<GalleryTab>& tabs, Page page);
    QList<GalleryTabButton*> tabs() const { return m_buttons; }
    // Where the highlight is drawn now, in this widget.
    QRectF highlight() const;
    const AnimatedValue& highlightLeft() const { return m_left; }

    static const Animation& slideAnimation();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut(bool animated);

    Studio& m_studio;
    bool m_reduceMotion;
    QList<GalleryTabButton*> m_buttons;
    Page m_page = Page::shelf;
    AnimatedValue m_left;
    AnimatedValue m_width;
};

// One tab: its title and count badge; selected, it reads in the primary colour on the amber badge.
class GalleryTabButton final : public GlassButtonBase {
    Q_OBJECT
public:
    GalleryTabButton(const GalleryTab& tab, QWidget* parent = nullptr);

    const GalleryTab& tab() const { return m_tab; }
    void setTab(const GalleryTab& tab);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintLabel(QPainter& painter, const QRectF& bounds) override;
    QPainterPath hitShape() const override;

private:
    QSizeF badgeSize() const;

    GalleryTab m_tab;
    bool m_selected = false;
};

}  // namespace glimmet
