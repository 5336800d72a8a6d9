#include "media/MediaLibrary.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace glimmet::media {

void initializeMedia() {
    static std::once_flag once;
    // Encoder statistics and probing notes are not for users; errors still reach stderr.
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

void registerDevices() {
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
}

}  // namespace glimmet::media
