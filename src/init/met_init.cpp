// The "MET_INPUT" block.
#include <cstdio>
#include <string>

#include "init.h"
#include "init_internal.h"

int met_init(run_context& ctx, const file& init, point& point) {
  message_sink& msg = ctx.messages;
  if (scan_keyword(msg, init, "MET_INPUT", "Error reading keyword for met file: met_init()\n",
                   "Expecting keyword --> %s in file %s\n"))
    return 1;
  // Met days given to the run stand for the file, which is then only named.
  const bool opened = ctx.met == nullptr;
  bool named = true;
  if (opened) {
    named = scan_open_file(ctx, init, point.metf, 'i') == 0;
  } else if (scan_value(msg, init, &point.metf.name, 's')) {
    msg.print("Error reading filename from %s... Exiting\n", init.name.c_str());
    named = false;
  }
  if (!named) {
    msg.print("Error opening met data file: met_init()\n");
    return 1;
  }
  int& nheader = point.header_lines;
  if (scan_lines(msg, init,
                 {{&nheader, 'i', "Error reading number of met file header lines: met_init()\n"}}))
    return 1;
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
