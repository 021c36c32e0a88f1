// The closing keyword of the initialization file.
#include <cstdio>
#include <string>

#include "init.h"
#include "init_internal.h"

int end_init(const file& init) {
  std::string word;
  if (scan_value(init, &word, 's') == 0 && word == "END_INIT")
    return 0;
  std::printf("Error reading keyword for end of initialization file\n");
  std::printf("Expecting keyword --> %s in file %s\n", "END_INIT", init.name.c_str());
  std::printf("This indicates that you have the wrong number of lines\n");
  std::printf("of information in your initialization file.\n");
  std::printf("Refer to documentation to determine proper format.\n");
  return 1;
}
