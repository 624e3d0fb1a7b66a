#pragma once
// Fatal start-up failures.

#include <string>

#include "platform/error.h"

namespace orel {

// With an error: its text on standard error and in the error file ("error.txt"
// in the working directory unless set), then exit status 1 at once, without
// clean-up. Otherwise nothing.
void must(const error& err);

// Where must writes; called once at start-up, before any fatal step.
void setFatalErrorFile(std::string path);

}  // namespace orel
