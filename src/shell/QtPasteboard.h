#pragma once

#include "platform/Pasteboard.h"

#include <QObject>

class QMimeData;

namespace glimmet {

// The desktop clipboard. Files go on it as file URLs (with the GNOME file list beside them, so file
// managers paste them as files), texts as plain text; several texts are joined by newlines.
class QtPasteboard final : public QObject, public Pasteboard {
    Q_OBJECT
public:
    explicit QtPasteboard(QObject* parent = nullptr);

    long long changeCount() const override { return m_changeCount; }
    void clear() override;
    bool write(const QList<PasteboardItem>& items) override;

    static QMimeData* mimeData(const QList<PasteboardItem>& items);

private:
    long long m_changeCount = 0;
    bool m_writing = false;
};

}  // namespace glimmet
