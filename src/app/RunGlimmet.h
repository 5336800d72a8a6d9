#pragma once

#include <functional>

namespace glimmet {

class Studio;

// The whole app: builds its objects, runs the event loop until quit and returns the exit status.
// `launched` runs once on the main thread when the island is up. However long a job runs, the process
// ends within 2 s of the quit.
int runGlimmet(int argc, char** argv, const std::function<void(Studio&)>& launched = {});

}  // namespace glimmet
