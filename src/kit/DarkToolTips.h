#pragma once

#include <QObject>

class QWidget;

namespace glimmet {

// Tooltips in the island's dark look over views marked with `markDark`, and in the desktop's own look
// everywhere else. The tooltip is one shared label, so its colours are chosen as each tooltip is asked for.
class DarkToolTips final : public QObject {
    Q_OBJECT
public:
    // Marks `view` and everything inside it, and starts watching the application's tooltips (once).
    static void markDark(QWidget* view);
    static bool isDark(const QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DarkToolTips(QObject* parent);
};

}  // namespace glimmet
