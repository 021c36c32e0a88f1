// Entry point of pindor-check.
#include "check_report.h"

int main(int argc, char** argv) {
  return pindor_check::check_main(argc, argv);
}
