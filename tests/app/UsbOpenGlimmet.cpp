// The app as shipped, with one more USB screen controller, made once its island is up and torn down with
// the rest of the app: its one screen is a FIFO standing in for a device node, so opening it waits until
// the test writes to it. Argument: the FIFO. Says "opening" on standard output when the capture looks up
// the screen it is about to open.
#include "app/RunGlimmet.h"
#include "devices/usb/USBDeviceCapture.h"
#include "studio/Studio.h"
#include "support/FakeScreenDirectory.h"

#include <QFile>

#include <cstdio>

using namespace glimmet;

namespace {

class SayingScreenDirectory : public FakeScreenDirectory {
public:
    std::optional<media::MediaSource> source(const QString& id) const override {
        std::printf("opening\n");
        std::fflush(stdout);
        return FakeScreenDirectory::source(id);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const QString node = QFile::decodeName(argv[1]);
    return runGlimmet(1, argv, [node](Studio& studio) {
        auto* directory = new SayingScreenDirectory;
        directory->setScreens({{{QStringLiteral("/dev/video0"), QStringLiteral("iPhone")},
                                {QStringLiteral("yuv4mpegpipe"), node, {}, false}}});
        auto* capture = new USBDeviceCapture(std::unique_ptr<ScreenDirectory>(directory), {}, &studio);
        capture->setLockedModelLookup(nullptr);
        capture->setPreviewActive(true);
    });
}
