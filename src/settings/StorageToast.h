#pragma once

#include "store/CleanupResult.h"
#include "store/StorageSummary.h"

#include <QImage>
#include <QString>
#include <QUuid>
#include <QWidget>

namespace glimmet {

// The outcome of one storage operation, shown briefly at the bottom of the Storage pane.
struct StorageToast {
    QUuid id = QUuid::createUuid();
    QString message;
    bool failed = false;

    // How long it stays: failures longer, so they can be read.
    int lifetimeMs() const { return failed ? 5000 : 3000; }
};

std::int64_t storageBytes(const StorageSummary& summary);

// What an operation did, measured before and after: a failure first, then bytes freed, thoughts removed, a new
// retention, files kept, and otherwise nothing to do.
StorageToast storageToastFor(const StorageSummary& before, const StorageSummary& after, const CleanupResult& result,
                             bool retentionChanged);

inline const QString kCaptureFolderUnopened = QStringLiteral("Couldn’t open the Captures folder");

// The toast's capsule: a check on green, or a close mark on amber for a failure, and the message. Clicks go
// through it to what lies beneath.
class StorageToastView : public QWidget {
    Q_OBJECT
public:
    explicit StorageToastView(const StorageToast& toast, QWidget* parent = nullptr);
    const StorageToast& toast() const { return m_toast; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StorageToast m_toast;
    QImage m_shadow;
    QSize m_shadowSize;
};

}  // namespace glimmet
