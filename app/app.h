#pragma once
// The entry routine: start-up, the main loop and shutdown.

namespace orel {

int runApp(int argc, char** argv);

}  // namespace orel
