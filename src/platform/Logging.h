#pragma once

#include <QLoggingCategory>

// Never log a pairing code, a key or an invitation through these.
Q_DECLARE_LOGGING_CATEGORY(logPreview)
Q_DECLARE_LOGGING_CATEGORY(logWireless)
