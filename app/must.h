#pragma once
// Fatal start-up failures.

#include "platform/error.h"

namespace orel {

// With an error: its text on standard error and in "error.txt" in the working
// directory, then exit status 1 at once, without clean-up. Otherwise nothing.
void must(const error& err);

}  // namespace orel
