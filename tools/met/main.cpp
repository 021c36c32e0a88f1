// Entry point of pindor-met.
#include "met_convert.h"
#include "pindor_files.h"

int main(int argc, char** argv) {
  return pindor::exit_status_of([&] { return pindor_met::met_main(argc, argv); }, stderr);
}
