// The "RESTART" block.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "init.h"
#include "init_internal.h"
#include "parameter_rows.h"

namespace {

// Line 5 or 6: reads the named file when its flag is set and nothing failed
// before, and opens it when open_files is set; otherwise reads the name and
// discards it.
//   keep  an open file that target must not name: the output restart file
//         replaces its file at the run's end, so naming the input restart
//         file there would replace the record the run started from
bool restart_file(run_context& ctx, const file& init, row_target& t, const char* row, bool wanted,
                  bool open_files, file& target, char mode, const char* open_error,
                  const char* scan_error, const file* keep = nullptr) {
  message_sink& msg = ctx.messages;
  const int i = pindor_init::row_index(row);
  if (wanted) {
    if (pindor_init::read_row(msg, init, t, i)) {
      pindor_init::print_row_error(msg, init, i);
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
  return pindor_init::discard_row(msg, init, t, i, scan_error) == 0;
}

}  // namespace

int restart_init(run_context& ctx, const file& init, restartctrl& restart, bool open_files) {
  message_sink& msg = ctx.messages;
  bool ok = scan_keyword(msg, init, "RESTART", "Error reading keyword for restart data\n",
                         "Expecting keyword --> %s in file %s\n") == 0;
  row_target t(init);
  t.restart = &restart;
  if (ok && pindor_init::read_rows(msg, init, t, "RESTART", 1, 3))
    ok = false;
  ok = restart_file(ctx, init, t, "restart.input_file", ok && restart.read_restart, open_files,
                    restart.in_restart, 'r', "Error opening input restart file\n",
                    "Error scanning input restart filename\n") &&
       ok;
  ok = restart_file(ctx, init, t, "restart.output_file", ok && restart.write_restart, open_files,
                    restart.out_restart, 'c', "Error opening output restart file\n",
                    "Error scanning output restart filename\n",
                    restart.read_restart ? &restart.in_restart : nullptr) &&
       ok;
  return ok ? 0 : 1;
}
