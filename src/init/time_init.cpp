// The "TIME_DEFINE" block.
#include <climits>

#include "init.h"
#include "init_internal.h"
#include "parameter_rows.h"

int time_init(message_sink& msg, const file& init, control& ctrl) {
  if (scan_keyword(msg, init, "TIME_DEFINE", "Error reading keyword for control data\n",
                   "Expecting keyword --> %s in file %s\n"))
    return 1;
  row_target t(init);
  t.ctrl = &ctrl;
  if (pindor_init::read_rows(msg, init, t, "TIME_DEFINE", 1, 3))
    return 1;
  const long start_year_line_end = std::ftell(init.ptr);
  if (pindor_init::read_rows(msg, init, t, "TIME_DEFINE", 4))
    return 1;
  // A normal run has a number of years, none or more: a negative one would
  // run no year and pass for a complete run.
  if (ctrl.spinup == 0 && ctrl.simyears < 0) {
    const long at = std::ftell(init.ptr);
    const int line = line_of_offset(init.ptr, start_year_line_end);
    std::fseek(init.ptr, at, SEEK_SET);
    const std::string where = line > 1 ? ", line " + std::to_string(line - 1) : "";
    msg.print("Error: %s%s: %d simulation years; a run has 0 or more: time_init()\n",
              init.name.c_str(), where.c_str(), ctrl.simyears);
    return pindor_init::refused(init, "time.simyears");
  }
  // The calendar years of a normal run are ints.
  if (!calendar_years_hold(ctrl.spinup, ctrl.simstartyear, ctrl.simyears)) {
    const long at = std::ftell(init.ptr);
    const int line = line_of_offset(init.ptr, start_year_line_end);
    std::fseek(init.ptr, at, SEEK_SET);
    const std::string where = line > 0 ? ", line " + std::to_string(line) : "";
    msg.print(
        "Error: %s%s: a first year of %d with %d simulation years runs past the year %d; the "
        "first year must be at most %d: time_init()\n",
        init.name.c_str(), where.c_str(), ctrl.simstartyear, ctrl.simyears, INT_MAX,
        latest_first_year(ctrl.simyears));
    return pindor_init::refused(init, "time.simstartyear");
  }
  return 0;
}
