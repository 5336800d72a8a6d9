// A dropped file list as another app hands it over, a text/uri-list: every file it names is an
// absolute path of this machine, and the same files offered again as a drop, as this app's own drags
// offer them, read as the very same files and URLs.

#include "studio/MediaImporter.h"

#include "support/Fuzz.h"

#include <QMimeData>

using namespace glimmet;
using namespace glimmet::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ensureApplication();
    QMimeData dropped;
    dropped.setData(QStringLiteral("text/uri-list"), bytesOf(data, size));

    const QList<QUrl> urls = MediaImporter::droppedUrls(dropped);
    for (const QUrl& url : urls) FUZZ_CHECK(url.isValid());
    const QStringList files = MediaImporter::localFiles(urls);
    FUZZ_CHECK(files.size() <= urls.size());
    for (const QString& file : files) {
        FUZZ_CHECK(file.startsWith(u'/'));
        FUZZ_CHECK(!file.contains(QChar(u'\0')));
    }

    QMimeData again;
    again.setUrls(urls);
    FUZZ_CHECK(MediaImporter::droppedUrls(again) == urls);

    QList<QUrl> local;
    for (const QString& file : files) local.append(QUrl::fromLocalFile(file));
    QMimeData offered;
    offered.setUrls(local);
    FUZZ_CHECK(MediaImporter::localFiles(MediaImporter::droppedUrls(offered)) == files);
    return 0;
}
