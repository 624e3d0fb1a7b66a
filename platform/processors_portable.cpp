#include <algorithm>
#include <thread>

#include "platform/processors.h"

namespace orel {

// Far beyond any machine's processors a render would want, and FluidSynth's limit.
constexpr int maxProcessors = 256;

// Every processor of the machine: the standard library knows no affinity.
int usableProcessors() { return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, maxProcessors); }

// The standard thread API has no priorities; the render runs at the ordinary one.
void lowerThisThreadPriority() {}

}  // namespace orel
