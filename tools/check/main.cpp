// Entry point of pindor-check.
#include "check_report.h"
#include "pindor_files.h"

int main(int argc, char** argv) {
  return pindor::exit_status_of([&] { return pindor_check::check_main(argc, argv); }, stderr);
}
