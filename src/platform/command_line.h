#pragma once

#include <string>
#include <vector>

namespace konnexa {

// The program's arguments after its own name, as UTF-8. On Windows they are read from the
// wide command line, since argv holds only the ANSI code page's bytes, which lose every
// character that code page lacks; elsewhere they are argv's own bytes.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace konnexa
