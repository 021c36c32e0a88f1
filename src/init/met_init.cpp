// The "MET_INPUT" block.
#include <cstdio>
#include <string>

#include "init.h"
#include "init_internal.h"

int met_init(const file& init, point& point) {
  if (scan_keyword(init, "MET_INPUT", "Error reading keyword for met file: met_init()\n",
                   "Expecting keyword --> %s in file %s\n"))
    return 1;
  if (scan_open_file(init, point.metf, 'i')) {
    std::printf("Error opening met data file: met_init()\n");
    return 1;
  }
  int nheader = 0;
  if (scan_lines(init,
                 {{&nheader, 'i', "Error reading number of met file header lines: met_init()\n"}}))
    return 1;
  // A header line is read as one word, so blank lines are not counted.
  std::string line;
  for (int k = 0; k < nheader; ++k) {
    if (scan_value(point.metf, &line, 's')) {
      std::printf("Error reading met file header line #%d\n", k + 1);
      return 1;
    }
  }
  return 0;
}
