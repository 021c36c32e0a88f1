// Entry point of pindor-export.
#include "pindor_files.h"
#include "run_outputs.h"

int main(int argc, char** argv) {
  return pindor::exit_status_of([&] { return pindor_export::export_main(argc, argv); });
}
