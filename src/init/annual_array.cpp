// The annual value files of the CO2 and N-deposition blocks.
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "init.h"
#include "init_internal.h"
#include "parameter_rows.h"

namespace {

bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// True when a number just read ends at white space or the end of the file.
bool ends_number(std::FILE* fp) {
  const int c = std::getc(fp);
  if (c != EOF)
    std::ungetc(c, fp);
  return c == EOF || c == '\n' || is_blank(c);
}

// Pair k that cannot be read, on the warning channel: the file, the line of
// its year (at: where the year ended, or -1) and the form expected.
void explain_pair(message_sink& msg, const file& annual, int k, long at, const char* wrong,
                  const pindor_init::annual_messages& texts) {
  const int line = at >= 0 ? line_of_offset(annual.ptr, at) : 0;
  const std::string where = line > 0 ? ":" + std::to_string(line) : "";
  msg.warn(
      "%s%s: pair %d: %s; the file holds a pair for each simulated year: the year and the %s\n",
      annual.name.c_str(), where.c_str(), k + 1, wrong, texts.quantity);
}

}  // namespace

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
    // A year and its value, each number ending at white space.
    const char* wrong = nullptr;
    long at = -1;
    if (scan_number(annual, &year, 'd') || !ends_number(annual.ptr))
      wrong = "no year that is a number (fewer pairs than simulated years?)";
    else if (at = std::ftell(annual.ptr), year != std::floor(year))
      // A year is a whole number: a value where the year should be is most
      // likely a value missing before it, which would shift every later one.
      wrong = "a year that is not a whole number (a value missing before it?)";
    else if (scan_number(annual, &value, 'd') || !ends_number(annual.ptr))
      wrong = "the year without a value that is a number";
    if (wrong != nullptr) {
      msg.print("%s", texts.read_error);
      msg.print("Note: file must contain a pair of values for each\n");
      msg.print("simyear: year and %s.\n", texts.quantity);
      explain_pair(msg, annual, k, at, wrong, texts);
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

int annual_array_init(run_context& ctx, const file& init, row_target& t, int row, int simyears,
                      std::vector<double>& values, std::vector<double>& years,
                      const annual_messages& texts) {
  message_sink& msg = ctx.messages;
  file annual;
  if (open_row_file(ctx, init, t, row, annual, 'r')) {
    msg.print("%s", texts.open_error);
    return 1;
  }
  const int status = read_annual_values(msg, annual, simyears, values, years, texts);
  std::fclose(annual.ptr);
  return status;
}

}  // namespace pindor_init
