// Reading an annual value file (CO2 or N deposition) into one value per
// simulated year, shared by the "CO2_CONTROL" and "RAMP_NDEP" readers.
#pragma once

#include <cstdio>
#include <new>
#include <vector>

#include "pindor_routines.h"

namespace pindor_init {

// The messages of one kind of annual file.
struct annual_messages {
  const char* open_error;      // the file cannot be opened
  const char* allocate_error;  // the array cannot be allocated
  const char* read_error;      // first of the three lines printed when a pair is missing
  const char* quantity;        // what the file holds, named in the third of those lines
  const char* negative_error;  // a value below 0.0
};

// Pairs k = 0 .. simyears - 1 of year (ignored) and value, separated by any
// white space. The array grows as values are read, so a short file fails
// before a long array is made.
inline int read_annual_values(const file& annual, int simyears, std::vector<double>& values,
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

// Opens the annual file named on the next line of init for binary reading,
// reads its values and closes it again.
inline int annual_array_init(const file& init, int simyears, std::vector<double>& values,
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
