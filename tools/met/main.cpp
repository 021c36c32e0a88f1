// Entry point of pindor-met.
#include "met_convert.h"

int main(int argc, char** argv) {
  return pindor_met::met_main(argc, argv);
}
