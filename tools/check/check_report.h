// pindor-check's command line and its reports: the problems of a run's
// inputs as text, one line a problem with the run's own messages below it,
// or as JSON.
#pragma once

#include <string>
#include <vector>

#include "pindor.h"

namespace pindor_check {

// The report as text: each problem as "FILE:LINE: error: ..." (or
// "warning"), the run's messages and explanations indented below it; then,
// unless quiet, the notes on where the reading stopped and a summary line.
std::string text_report(const std::string& init, const pindor::input_report& report, bool quiet);

// The report as a JSON document.
std::string json_report(const std::string& init, const pindor::input_report& report);

// The program: pindor-check INIT [--set NAME=VALUE ...] [--quiet] [--json];
// prints the report on standard output. Returns the exit status: 0 no
// problem, 1 an error (or wrong arguments), 2 warnings only.
int check_main(int argc, char** argv);

}  // namespace pindor_check
