// The "MET_INPUT" block.
#include <cstdio>
#include <string>

#include "init.h"
#include "init_internal.h"
#include "parameter_rows.h"

int met_init(run_context& ctx, const file& init, point& point) {
  message_sink& msg = ctx.messages;
  if (scan_keyword(msg, init, "MET_INPUT", "Error reading keyword for met file: met_init()\n",
                   "Expecting keyword --> %s in file %s\n"))
    return 1;
  // Met days given to the run stand for the file, which is then only named.
  const bool opened = ctx.met == nullptr;
  constexpr int kFileRow = pindor_init::row_index("met.file");
  row_target t(init);
  t.pt = &point;
  bool named = true;
  if (opened) {
    named = pindor_init::open_row_file(ctx, init, t, kFileRow, point.metf, 'i') == 0;
  } else if (pindor_init::read_row(msg, init, t, kFileRow)) {
    pindor_init::print_row_error(msg, init, kFileRow);
    named = false;
  }
  if (!named) {
    msg.print("Error opening met data file: met_init()\n");
    return 1;
  }
  if (pindor_init::read_rows(msg, init, t, "MET_INPUT", 2))
    return 1;
  const int nheader = point.header_lines;
  // A header line is read as one word, so blank lines are not counted.
  std::string line;
  for (int k = 0; opened && k < nheader; ++k) {
    if (scan_value(msg, point.metf, &line, 's')) {
      msg.print("Error reading met file header line #%d\n", k + 1);
      return 1;
    }
  }
  return 0;
}
