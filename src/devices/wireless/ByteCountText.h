#pragma once

#include <QString>

namespace glimmet {

// A file size as people read it, in decimal units: "Zero KB", "1 byte", "999 bytes", "12 KB", "3.4 MB",
// "2.15 GB" (no decimals for kilobytes, one for megabytes, two from gigabytes on, trailing zeros dropped).
QString fileByteCountText(qint64 bytes);

}  // namespace glimmet
