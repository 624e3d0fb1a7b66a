#pragma once
// Where the running executable is. Linux builds read /proc/self/exe
// (executable_linux.cpp); the portable build finds it from the name the program
// was started by, as a shell would have (executable_portable.cpp).

#include <string>

namespace orel {

// Keeps argv[0] and the working directory at start, which the portable build
// resolves later; call it first thing in main. Harmless where /proc answers.
void rememberProgramName(const char* argv0);

// The executable, links resolved; empty, with the reason posted as a status
// message, when it cannot be found (in the portable build also empty, silently,
// when rememberProgramName was not called).
std::string executablePath();

// The executable that argv0 names when started from workDir with the search
// path searchPath (PATH's value, ':'-separated; an empty element is the working
// directory): a name with a '/' is taken from workDir, a bare name is the first
// executable file of that name along the path. Links resolved; empty when no
// such file exists.
std::string findExecutable(const std::string& argv0, const std::string& workDir, const std::string& searchPath);

}  // namespace orel
