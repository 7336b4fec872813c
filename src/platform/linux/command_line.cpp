/*
 * Turns argc and argv into the arguments after the program name, as strings.
 */
#include "platform/command_line.h"

namespace konnexa {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace konnexa
