// Output control ("OUTPUT_CONTROL", "DAILY_OUTPUT", "ANNUAL_OUTPUT").
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "init.h"
#include "init_internal.h"
#include "parameter_rows.h"
#include "pindor_output_table.h"

namespace {

// One output file: the switch that asks for it, its suffix and its mode.
struct output_file {
  file outputctrl::*member;
  int outputctrl::*wanted;  // null: always created
  const char* suffix;
  char mode;
  const char* error;  // with the composed file name
};

// In the order the files are created.
constexpr output_file kOutputFiles[] = {
    {&outputctrl::dayout, &outputctrl::dodaily, ".dayout", 'w',
     "Error opening daily outfile (%s) in output_init()\n"},
    {&outputctrl::monavgout, &outputctrl::domonavg, ".monavgout", 'w',
     "Error opening monthly average outfile (%s) in output_init()\n"},
    {&outputctrl::annavgout, &outputctrl::doannavg, ".annavgout", 'w',
     "Error opening annual average outfile (%s) in output_init()\n"},
    {&outputctrl::annout, &outputctrl::doannual, ".annout", 'w',
     "Error opening annual outfile (%s) in output_init()\n"},
    {&outputctrl::anntext, nullptr, "_ann.txt", 'o',
     "Error opening annual text file (%s) in output_init()\n"},
};

// The fixed header of the annual text summary.
void write_anntext_header(std::FILE* fp) {
  std::fprintf(fp, "Annual summary output from Pindor version %s\n", kModelVersion);
  std::fprintf(fp, "ann PRCP = annual total precipitation (cm/yr)\n");
  std::fprintf(fp, "ann Tavg = annual average air temperature (deg C)\n");
  std::fprintf(fp, "max LAI = annual maximum value of projected leaf area index (m2/m2)\n");
  std::fprintf(fp, "ann ET = annual total evapotranspiration (mm/yr)\n");
  std::fprintf(fp, "ann OF = annual total outflow (mm/yr)\n");
  std::fprintf(fp, "ann NPP = annual total net primary production (gC/m2/yr)\n");
  std::fprintf(fp, "ann NPB = annual total net biome production (gC/m2/yr)\n\n");
  std::fprintf(fp, "%6s%10s%10s%10s%10s%10s%10s%10s\n", "year", "ann PRCP", "ann Tavg", "max LAI",
               "ann ET", "ann OF", "ann NPP", "ann NBP");
}

// The "OUTPUT_CONTROL" block and the names of the output files it asks for;
// the files are created, and the text header written, when open_files is set.
int output_files_init(run_context& ctx, const file& init, outputctrl& output, bool open_files,
                      const std::function<int()>& before_files) {
  message_sink& msg = ctx.messages;
  if (scan_keyword(msg, init, "OUTPUT_CONTROL", "Error reading keyword for output file data\n",
                   "Expecting keyword --> %s in file %s\n"))
    return 1;
  row_target t(init);
  t.output = &output;
  if (pindor_init::read_rows(msg, init, t, "OUTPUT_CONTROL"))
    return 1;
  for (const output_file& of : kOutputFiles) {
    if (of.wanted != nullptr && output.*of.wanted == 0)
      continue;
    file& target = output.*of.member;
    target.name = output.outprefix + of.suffix;
  }
  if (!open_files)
    return 0;
  if (before_files && before_files() != 0)
    return 1;
  for (const output_file& of : kOutputFiles) {
    if (of.wanted != nullptr && output.*of.wanted == 0)
      continue;
    file& target = output.*of.member;
    if (file_open(ctx, target, of.mode)) {
      msg.print(of.error, target.name.c_str());
      return 1;
    }
  }
  write_anntext_header(output.anntext.ptr);
  return 0;
}

// One output-code block: its keyword, its row and the messages of its codes.
struct code_block {
  const char* keyword;
  const char* row;
  pindor_init::code_messages texts;
};

constexpr code_block kDailyCodes = {"DAILY_OUTPUT",
                                    "output.daily_codes",
                                    {"Error allocating for daycodes array: output_init()\n",
                                     "Error reading daily output #%d: output_init()\n", "daily"}};
constexpr code_block kAnnualCodes = {
    "ANNUAL_OUTPUT",
    "output.annual_codes",
    {"Error allocating for anncodes array: output_init()\n",
     "Error reading annual output #%d: output_init()\n", "annual"}};

// A block of output codes: the count, then one code per line. Each code
// must name an output variable.
int codes_init(message_sink& msg, const file& init, const code_block& block, outputctrl& output) {
  if (scan_keyword(msg, init, block.keyword, "Error reading keyword for output file data\n",
                   "Expecting keyword --> %s in file %s\n"))
    return 1;
  row_target t(init);
  t.output = &output;
  return pindor_init::read_code_row(msg, init, t, pindor_init::row_index(block.row), block.texts);
}

}  // namespace

int output_init(run_context& ctx, const file& init, outputctrl& output, bool open_files,
                const std::function<int()>& before_files) {
  message_sink& msg = ctx.messages;
  if (output_files_init(ctx, init, output, open_files, before_files))
    return 1;
  if (codes_init(msg, init, kDailyCodes, output))
    return 1;
  return codes_init(msg, init, kAnnualCodes, output);
}
