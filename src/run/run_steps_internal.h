// The steps of a run that pindor-check takes as well: the records of a
// run, the blocks of the initialization file read one by one, the met
// arrays, the control record completed from the blocks, and the restart
// record read. Each step prints the model's own messages.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "init.h"
#include "pindor.h"
#include "pindor_context.h"
#include "pindor_records.h"

namespace pindor {

// Every record of one run.
struct run_records {
  file init;
  row_reading rows;  // the values set by name, and where the readers read each
  struct point point;
  restartctrl restart;
  climchange scc;
  outputctrl output;
  simin in;
  simout out;
};

// Opens the initialization file (r.init, named as inputs name it) for the
// block readers, with the values set by name in place of their lines'
// words; 1 when it cannot be opened (after file_open's messages).
int open_init_file(run_context& ctx, const run_inputs& inputs, run_records& r);

// Closes a stream; 1 when buffered output could not be written out.
int close_file(file& f);

// How the blocks are read.
struct block_reading {
  // false: the blocks alone, no output or restart file opened, created or
  // checked (for tools that read the set-up of a finished run)
  bool open_files = true;
  // When set, called by the output block once the output file names are
  // read and before any output file is created; nonzero fails the block.
  std::function<int()> before_outputs;
};

// The readers of the initialization file in reading order, which is that of
// parameter_blocks (the build refuses another): the keyword that opens each
// one's lines, the reader's name, the blocks it reads from there (cnstate_init
// C_STATE and N_STATE), the driver's line when it fails, and the reader
// called on the run's records.
struct init_block {
  const char* keyword;
  const char* reader;
  int blocks;
  const char* failure;
  int (*read)(run_context& ctx, run_records& r, const block_reading& how);
};
constexpr int kInitBlockCount = 12;
extern const std::array<init_block, kInitBlockCount> kInitBlocks;
constexpr int kEpcBlock = 7;      // EPC_FILE, with the epc file
constexpr int kOutputBlock = 10;  // OUTPUT_CONTROL, DAILY_OUTPUT and ANNUAL_OUTPUT

// The names of the parameters that reader i of kInitBlocks reads (the epc
// file's with EPC_FILE).
std::vector<std::string> init_block_parameters(int i);

// Reads block i of kInitBlocks from the current position of r.init into r;
// 1 after the reader's own messages (not the driver's line).
int read_init_block(run_context& ctx, run_records& r, int i, const block_reading& how = {});

// The year column of each met year's first day; empty when the days have
// none.
std::vector<int> met_years_of(const met_days& days, int metyears);

// The met arrays: from the days the host gave, from the days of the same
// met file parsed by an earlier run (the host's cache, may be null), or from
// the file; and the met years' year column (met_years_of).
int load_met(run_context& ctx, run_records& r, met_cache* cache, std::vector<int>& met_years);

// Copies the output switches and code lists and the restart flags into ctrl,
// and hands the open output streams to simout.
void complete_control(run_records& r);

// Reads the one record of the input restart file. A file shorter than one
// record would leave the state undefined, and a met year outside the met
// record would index past the met arrays, so both are refused.
int read_restart_record(message_sink& msg, run_records& r);

// The met year of the first simulated year: 0, or the restart record's
// when it is kept (the last one of the met record starts over at 0).
int first_met_index(const run_records& r);

}  // namespace pindor
