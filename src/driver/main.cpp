// The pindor program: one simulation run from one initialization file.
#include "driver.h"

int main(int argc, char** argv) {
  return pointpindor(argc, argv);
}
