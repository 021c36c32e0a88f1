// The pindor program: one simulation run from one initialization file.
#include "driver.h"
#include "pindor_files.h"

int main(int argc, char** argv) {
  return pindor::exit_status_of([&] { return pointpindor(argc, argv); });
}
