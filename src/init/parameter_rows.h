// Where each value line of the initialization and epc files lands: one row
// per entry of the parameter table, in its order, with the field the value
// fills (or the reader's own place for it, where the reader derives fields
// from it), how it is scanned and the reader's message when its line cannot
// be read. The block readers read their rows through read_rows and read_row,
// which also take a setting's value in place of the file's word and note
// where each value was read (row_reading, when the file carries one).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "init.h"
#include "pindor_parameter_table.h"

// The records a block reader fills, null where the reader has none of them.
// (A class: the place of the values no record keeps is its own or a
// reading's.)
struct row_target {
  point* pt = nullptr;
  restartctrl* restart = nullptr;
  control* ctrl = nullptr;
  climchange* scc = nullptr;
  co2control* co2 = nullptr;
  siteconst* sitec = nullptr;
  ndepcontrol* ndep = nullptr;
  epconst* epc = nullptr;
  wstate* ws = nullptr;
  cstate* cs = nullptr;
  struct cinit* cinit = nullptr;
  nstate* ns = nullptr;
  outputctrl* output = nullptr;
  // The values no record keeps: the reading's, when the file read carries
  // one, so that they stay after the reader.
  row_locals& local;

  row_target() : local(own_) {}
  explicit row_target(const file& f) : local(f.rows != nullptr ? f.rows->local : own_) {}
  row_target(const row_target&) = delete;
  row_target& operator=(const row_target&) = delete;

 private:
  row_locals own_;
};

// How a row's value is scanned: scan_value's 'i', 'd' and 's', and 'c' for a
// code list (a count line, then one code a line).
enum class row_scan : char { integer = 'i', real = 'd', word = 's', codes = 'c' };

// One value line: the field it fills, as an accessor on the reader's records.
struct parameter_row {
  const char* name;  // the parameter table's name of the line
  row_scan scan;
  int* (*integer)(row_target&) = nullptr;  // an int, or a code list's count
  double* (*real)(row_target&) = nullptr;
  std::string* (*word)(row_target&) = nullptr;
  std::vector<int>* (*codes)(row_target&) = nullptr;
  // Printed after scan_value's own message when the line cannot be read
  // (for a code list: when its count cannot be read); a file name's is a
  // printf format of the name of the file read.
  const char* error = "";
};

namespace pindor_init {

// The rows, in the order of the parameter table (a row's index is its
// entry's).
extern const std::array<parameter_row, kParameterCount> kParameterRows;

// The index of a row by name, -1 for a name the table lacks.
constexpr int row_index(std::string_view name) {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (name == parameters[i].name)
      return static_cast<int>(i);
  return -1;
}

// Reads the rows of block at positions from to last (0: to the block's
// end) in order into their fields: one value per line, the first word, the
// rest of the line a free comment. Stops at the first line that cannot be
// read, prints scan_value's message and the row's, and fails.
int read_rows(message_sink& msg, const file& f, row_target& t, std::string_view block, int from = 1,
              int last = 0);

// Notes row i as the one the reader refuses (when f carries a reading).
void refuse_row(const file& f, int i);

// refuse_row of the row of a name; 1, the reader's status of a refusal.
inline int refused(const file& f, std::string_view name) {
  refuse_row(f, row_index(name));
  return 1;
}

// Prints row i's message of a line that cannot be read.
void print_row_error(message_sink& msg, const file& f, int i);

// Reads row i alone; a word row into its field, or into t.local.discarded
// when keep is false. Prints scan_value's message on failure, not the row's.
int read_row(message_sink& msg, const file& f, row_target& t, int i, bool keep = true);

// Reads file-name row i and opens the file it names in mode (file_open),
// past a UTF-8 byte-order mark; prints the row's message when the line
// cannot be read.
//   target  out: the name, and the open stream
int open_row_file(run_context& ctx, const file& init, row_target& t, int i, file& target,
                  char mode);

// Reads file-name row i and throws the name away (the run does not open the
// file); prints error when the line cannot be read.
int discard_row(message_sink& msg, const file& init, row_target& t, int i, const char* error);

// The messages of a code-list row besides its count's.
struct code_messages {
  const char* negative;  // the count is below 0
  const char* code;      // a code cannot be read; printf format with its index from 0
  const char* list;      // the list's name in the message about an unknown code
};

// Reads code-list row i: the count line into the row's count, then one
// code per line into its list, each naming an output variable. The list
// grows with the codes read, so a count larger than the file holds fails at
// the first missing code.
int read_code_row(message_sink& msg, const file& f, row_target& t, int i,
                  const code_messages& texts);

}  // namespace pindor_init
