#pragma once

#include "workspace/DeviceChooserRows.h"

#include <QWidget>

namespace glimmet {

class StageScrollArea;
class Workspace;

// The stage while the controller waits for the user to pick the device of a pending screenshot or
// recording: a title and one numbered row per candidate. Rebuilt whenever the list changes, so a device
// plugged in renumbers the rows at once.
class DeviceChooserStage final : public QWidget {
    Q_OBJECT
public:
    explicit DeviceChooserStage(Workspace& workspace, QWidget* parent = nullptr);

    const ChooserContent& content() const { return m_content; }
    StageScrollArea* scrollArea() const { return m_scroll; }
    // The row buttons in list order.
    QList<QWidget*> rowButtons() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void fitBottomPadding();
    void choose(const ChooserRow& row);

    Workspace& m_workspace;
    StageScrollArea* m_scroll;
    ChooserContent m_content;
    bool m_built = false;
};

}  // namespace glimmet
