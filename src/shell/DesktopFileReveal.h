#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace glimmet {

// Shows files in the desktop's file manager, selected (org.freedesktop.FileManager1.ShowItems over the
// session bus, asked without waiting); where no file manager answers, opens the folder that holds the
// first of them instead.
class DesktopFileReveal final : public QObject {
    Q_OBJECT
public:
    using OpenFolder = std::function<bool(const QString& folder)>;

    // `openFolder` defaults to QDesktopServices::openUrl of the folder.
    explicit DesktopFileReveal(OpenFolder openFolder = {}, QObject* parent = nullptr);

    // The files when some are given, else the folder (created first, with its parents).
    void reveal(const QStringList& files, const QString& folder);

signals:
    // The request was handled: by the file manager selecting the files, or by opening a folder.
    void revealed(bool selectedInFileManager);

private:
    void openFolder(const QString& folder);

    OpenFolder m_openFolder;
};

}  // namespace glimmet
