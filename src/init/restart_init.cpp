// The "RESTART" block.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "init.h"
#include "init_internal.h"

namespace {

// Line 5 or 6: reads the named file when its flag is set and nothing failed
// before, and opens it when open_files is set; otherwise reads the name and
// discards it.
//   keep  an open file that target must not name: the output restart file
//         replaces its file at the run's end, so naming the input restart
//         file there would replace the record the run started from
bool restart_file(run_context& ctx, const file& init, bool wanted, bool open_files, file& target,
                  char mode, const char* open_error, const char* scan_error,
                  const file* keep = nullptr) {
  message_sink& msg = ctx.messages;
  if (wanted) {
    if (scan_value(msg, init, &target.name, 's')) {
      msg.print("Error reading filename from %s... Exiting\n", init.name.c_str());
    } else if (std::error_code ec;
               open_files && keep != nullptr &&
               std::filesystem::equivalent(ctx.resolve(keep->name), ctx.resolve(target.name), ec)) {
      msg.print(
          "Error: the output restart file %s is the input restart file %s; name another output "
          "file\n",
          target.name.c_str(), keep->name.c_str());
    } else if (!open_files || file_open(ctx, target, mode) == 0) {
      return true;
    }
    msg.print("%s", open_error);
    return false;
  }
  return pindor_init::discard_word(msg, init, scan_error) == 0;
}

}  // namespace

int restart_init(run_context& ctx, const file& init, restartctrl& restart, bool open_files) {
  message_sink& msg = ctx.messages;
  bool ok = scan_keyword(msg, init, "RESTART", "Error reading keyword for restart data\n",
                         "Expecting keyword --> %s in file %s\n") == 0;
  if (ok && scan_lines(msg, init,
                       {{&restart.read_restart, 'i', "Error reading input restart flag\n"},
                        {&restart.write_restart, 'i', "Error reading output restart flag\n"},
                        {&restart.keep_metyr, 'i', "Error reading keep_metyr flag\n"}}))
    ok = false;
  ok = restart_file(ctx, init, ok && restart.read_restart, open_files, restart.in_restart, 'r',
                    "Error opening input restart file\n",
                    "Error scanning input restart filename\n") &&
       ok;
  ok = restart_file(ctx, init, ok && restart.write_restart, open_files, restart.out_restart, 'c',
                    "Error opening output restart file\n",
                    "Error scanning output restart filename\n",
                    restart.read_restart ? &restart.in_restart : nullptr) &&
       ok;
  return ok ? 0 : 1;
}
