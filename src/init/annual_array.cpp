// The annual value files of the CO2 and N-deposition blocks.
#include <cstdio>
#include <new>
#include <vector>

#include "init.h"
#include "init_internal.h"

namespace pindor_init {

int read_annual_values(const file& annual, int simyears, std::vector<double>& values,
                       const annual_messages& msg) {
  // No array of a negative number of years can be allocated.
  if (simyears < 0) {
    std::printf("%s", msg.allocate_error);
    return 1;
  }
  values.clear();
  for (int k = 0; k < simyears; ++k) {
    double year = 0.0;
    double value = 0.0;
    if (scan_number(annual, &year, 'd') || scan_number(annual, &value, 'd')) {
      std::printf("%s", msg.read_error);
      std::printf("Note: file must contain a pair of values for each\n");
      std::printf("simyear: year and %s.\n", msg.quantity);
      return 1;
    }
    if (value < 0.0) {
      std::printf("%s", msg.negative_error);
      return 1;
    }
    try {
      values.push_back(value);
    } catch (const std::bad_alloc&) {
      std::printf("%s", msg.allocate_error);
      return 1;
    }
  }
  return 0;
}

int annual_array_init(const file& init, int simyears, std::vector<double>& values,
                      const annual_messages& msg) {
  file annual;
  if (scan_open_file(init, annual, 'r')) {
    std::printf("%s", msg.open_error);
    return 1;
  }
  const int status = read_annual_values(annual, simyears, values, msg);
  std::fclose(annual.ptr);
  return status;
}

}  // namespace pindor_init
