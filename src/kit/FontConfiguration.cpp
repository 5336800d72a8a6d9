/*
 * Hands over to FcInit(), which does nothing once a configuration is loaded.
 */
#include "kit/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

namespace glimmet {

void readFontConfiguration() { FcInit(); }

}  // namespace glimmet
