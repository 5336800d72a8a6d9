#include "devices/wireless/ScreenshotFile.h"

#include "devices/session/PreviewCodec.h"
#include "platform/AtomicFile.h"

namespace glimmet {

Result<void> writeScreenshot(const QByteArray& image, const QString& destination) {
    const std::optional<QByteArray> png = PreviewCodec::toPNG(image);
    if (!png) {
        return Failure{kScreenshotErrorDomain, kScreenshotUndecodable,
                       QStringLiteral("The file couldn’t be opened because it isn’t in the correct format.")};
    }
    return writeFileAtomically(destination, *png);
}

}  // namespace glimmet
