// Entry point of pindor-export.
#include "run_outputs.h"

int main(int argc, char** argv) {
  return pindor_export::export_main(argc, argv);
}
