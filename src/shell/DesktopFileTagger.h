#pragma once

#include <QObject>

namespace glimmet {

// Tags every top-level window the app shows with its desktop entry on X11, where Qt leaves that to the
// window manager's guess from the window class.
class DesktopFileTagger : public QObject {
    Q_OBJECT
public:
    explicit DesktopFileTagger(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace glimmet
