#pragma once

namespace glimmet {

// Reads the system's font configuration and caches (fontconfig's files, about 10 ms) for the whole process.
// Needs no application object, so it can run on a thread of its own while Qt starts; Qt's font database then
// finds it made, or waits for it.
void readFontConfiguration();

}  // namespace glimmet
