#pragma once

#include "kit/GlassIconMenu.h"
#include "workspace/HeaderRules.h"
#include "workspace/MoreMenu.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace glimmet {

class GallerySwitcher;
class Workspace;

// The header's content row: the way back, where the user is, and the standing buttons on the right, all
// derived from the state on every change. A part is rebuilt only when what it shows changes, so the
// gallery tabs keep their sliding highlight and a spring frame never touches the row.
class StandardHeader final : public QWidget {
    Q_OBJECT
public:
    // `moreMenu`: the island's command menu, which the More options button opens; it outlives the row.
    StandardHeader(Workspace& workspace, MoreMenu* moreMenu, QWidget* parent = nullptr);
    ~StandardHeader() override;

    const HeaderContent& content() const { return m_content; }
    QWidget* leading() const { return m_leading; }
    QWidget* title() const { return m_title; }
    QWidget* rightGroup() const { return m_right; }
    GallerySwitcher* gallerySwitcher() const;
    // The More options button, when it shows.
    GlassIconMenu* moreButton() const { return m_moreButton; }
    MoreMenu* moreMenu() const { return m_moreMenu.data(); }

    void refresh();

private:
    QWidget* buildLeading(const HeaderLeading& leading);
    QWidget* buildTitle(const HeaderTitle& title);
    QWidget* buildRight(const HeaderRightGroup& right);
    void replace(QPointer<QWidget>& slot, QWidget* widget, int index);

    Workspace& m_workspace;
    QHBoxLayout* m_row;
    HeaderContent m_content;
    bool m_built = false;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_title;
    QPointer<QWidget> m_right;
    QPointer<GlassIconMenu> m_moreButton;
    QPointer<MoreMenu> m_moreMenu;
};

}  // namespace glimmet
