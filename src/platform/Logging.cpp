/*
 * Defines the two logging categories that the rest of the app logs through.
 */
#include "platform/Logging.h"

Q_LOGGING_CATEGORY(logPreview, "dev.kestrow.glimmet.preview")
Q_LOGGING_CATEGORY(logWireless, "dev.kestrow.glimmet.wireless")
