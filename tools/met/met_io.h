// The files and the command line of pindor-met, for each of its sources.
#pragma once

#include <string>
#include <vector>

#include "met_convert.h"

namespace pindor_met {

// The command line as a shell would take it back: the program's name, then
// each argument, in single quotes where it holds anything but letters,
// digits and @%_+=:,./-.
std::string command_line(int argc, char** argv);

// Looks through the arguments from first: help set at --help or -h (the
// rest not looked at); 1 at an argument that holds a control character,
// which the met file's header could not show.
int screen_arguments(int argc, char** argv, int first, bool& help, std::string& error);

// "Y1-Y2" or "Y": years 1 to 9999, the first not after the last; 1 otherwise.
int read_years(const std::string& value, year_range& years);

// Reads a whole file; 1 with the reason.
int read_input(const std::string& path, std::string& text, std::string& error);

// Writes text to path through a temporary file beside it, created anew
// (never an existing file) and renamed over path when complete; refused
// when path is one of the inputs or a directory (shown: how the messages
// name path, e.g. "-o out.mtc").
int write_output(const std::string& path, const std::string& shown,
                 const std::vector<std::string>& inputs, const std::string& text,
                 std::string& error);

}  // namespace pindor_met
