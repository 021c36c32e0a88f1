// Opening the files of a run in one of four modes.
#include <cstdio>

#include "init.h"

int file_open(file& target, char mode) {
  const char* how = nullptr;
  const char* what = nullptr;
  switch (mode) {
    case 'r':
      how = "rb";
      what = "binary read";
      break;
    case 'i':
      how = "r";
      what = "ascii read";
      break;
    case 'w':
      how = "wb";
      what = "binary write";
      break;
    case 'o':
      how = "w";
      what = "ascii write";
      break;
    default:
      std::printf("Invalid file mode for file_open ... Exiting\n");
      return 1;
  }
  target.ptr = std::fopen(target.name.c_str(), how);
  if (target.ptr == nullptr) {
    std::printf("Can't open %s for %s ... Exiting\n", target.name.c_str(), what);
    return 1;
  }
  return 0;
}
