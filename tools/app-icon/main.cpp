// Writes the app icon into an icon-theme tree: scalable/apps/<id>.svg and <N>x<N>/apps/<id>.png.
#include "kit/AppIconArt.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

using namespace glimmet;

namespace {

// Creates the parent folders first, since QFile does not. A short write counts as a failure,
// because write returns the number of bytes taken, or -1.
bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

// Returns 2 for a wrong argument count and 1 at the first file that fails, leaving those already
// written in place.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: glimmet_app_icon OUTPUT_FOLDER\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString name = QLatin1String(kBundleIdentifier);
    if (!write(root + QStringLiteral("/scalable/apps/") + name + QStringLiteral(".svg"), AppIconArt::svg())) return 1;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        // arg fills both places of %1, so 16 gives /16x16/apps/.
        const QString folder = root + QStringLiteral("/%1x%1/apps/").arg(side);
        // Saving an image does not create missing folders.
        QDir().mkpath(folder);
        if (!AppIconArt::image(side).save(folder + name + QStringLiteral(".png"))) return 1;
    }
    return 0;
}
