#include "shell/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace glimmet {

QtPasteboard::QtPasteboard(QObject* parent) : QObject(parent) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::dataChanged, this, [this] {
            // Our own writes count once, in clear() and write().
            if (!m_writing) ++m_changeCount;
        });
    }
}

void QtPasteboard::clear() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    m_writing = true;
    clipboard->clear();
    m_writing = false;
    ++m_changeCount;
}

QMimeData* QtPasteboard::mimeData(const QList<PasteboardItem>& items) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QStringList texts;
    for (const PasteboardItem& item : items) {
        if (item.filePath) urls.append(QUrl::fromLocalFile(*item.filePath));
        if (item.text) texts.append(*item.text);
    }
    if (!urls.isEmpty()) {
        data->setUrls(urls);
        QByteArray gnome("copy");
        for (const QUrl& url : urls) gnome += '\n' + url.toEncoded();
        data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    }
    if (!texts.isEmpty()) data->setText(texts.join(u'\n'));
    return data;
}

bool QtPasteboard::write(const QList<PasteboardItem>& items) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || items.isEmpty()) return false;
    m_writing = true;
    clipboard->setMimeData(mimeData(items));
    m_writing = false;
    ++m_changeCount;
    return true;
}

}  // namespace glimmet
