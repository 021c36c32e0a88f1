// The annual value files of the CO2 and N-deposition blocks.
#include <cstdio>
#include <new>
#include <vector>

#include "init.h"
#include "init_internal.h"

namespace pindor_init {

int read_annual_values(message_sink& msg, const file& annual, int simyears,
                       std::vector<double>& values, std::vector<double>& years,
                       const annual_messages& texts) {
  // No array of a negative number of years can be allocated.
  if (simyears < 0) {
    msg.print("%s", texts.allocate_error);
    return 1;
  }
  values.clear();
  years.clear();
  for (int k = 0; k < simyears; ++k) {
    double year = 0.0;
    double value = 0.0;
    if (scan_number(annual, &year, 'd') || scan_number(annual, &value, 'd')) {
      msg.print("%s", texts.read_error);
      msg.print("Note: file must contain a pair of values for each\n");
      msg.print("simyear: year and %s.\n", texts.quantity);
      return 1;
    }
    if (value < 0.0) {
      msg.print("%s", texts.negative_error);
      return 1;
    }
    try {
      values.push_back(value);
      years.push_back(year);
    } catch (const std::bad_alloc&) {
      msg.print("%s", texts.allocate_error);
      return 1;
    }
  }
  return 0;
}

int annual_array_init(run_context& ctx, const file& init, int simyears, std::vector<double>& values,
                      std::vector<double>& years, const annual_messages& texts) {
  message_sink& msg = ctx.messages;
  file annual;
  if (scan_open_file(ctx, init, annual, 'r')) {
    msg.print("%s", texts.open_error);
    return 1;
  }
  const int status = read_annual_values(msg, annual, simyears, values, years, texts);
  std::fclose(annual.ptr);
  return status;
}

}  // namespace pindor_init
