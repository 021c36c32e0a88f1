// Program entry and the life of one run.
#include <cstdio>

#include "pindor_routines.h"

int pointpindor(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: %s  <initialization file name>\n", argc > 0 ? argv[0] : "pindor");
    return 1;
  }
  return 0;
}
