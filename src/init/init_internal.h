// The primitives of the block readers: one typed value per line, the keyword
// that opens a block, and the annual value files of the CO2 and N-deposition
// blocks (the value lines themselves: parameter_rows.h). Used by the readers
// of this folder only.
#pragma once

#include <vector>

#include "pindor_context.h"
#include "pindor_records.h"

struct row_target;

// Reads one value from the current position of f and skips the rest of its
// line: the value is the first word, whatever follows it on the line is a
// free comment. type 'd': value is a double* and 'i' an int*, read as
// scan_number reads them (a double that is not finite fails the read); 's':
// a std::string* (one word, any length).
int scan_value(message_sink& msg, const file& f, void* value, char type);

// Reads the keyword word that opens a block and compares it with keyword.
//   read_error       printed when no word can be read
//   mismatch_format  printf format with the expected keyword and f.name
int scan_keyword(message_sink& msg, const file& f, const char* keyword, const char* read_error,
                 const char* mismatch_format);

namespace pindor_init {

// The messages of one kind of annual file (CO2 or N deposition).
struct annual_messages {
  const char* open_error;      // the file cannot be opened
  const char* allocate_error;  // the array cannot be allocated
  const char* read_error;      // first of the three lines printed when a pair is missing
  const char* quantity;        // what the file holds, named in the third of those lines
  const char* negative_error;  // a value below 0.0
};

// Pairs k = 0 .. simyears - 1 of year and value, separated by any white
// space; a value below 0.0 fails. The array grows as values are read, so a
// short file fails before a long array is made. The years only tell which
// year a value was meant for; nothing but its position ties it to a year.
//   values  out: the values read
//   years   out: the year number of each value read
int read_annual_values(message_sink& msg, const file& annual, int simyears,
                       std::vector<double>& values, std::vector<double>& years,
                       const annual_messages& texts);

// Opens the annual file named by file-name row of init for binary
// reading, reads its simyears values (read_annual_values) and closes it
// again.
int annual_array_init(run_context& ctx, const file& init, row_target& t, int row, int simyears,
                      std::vector<double>& values, std::vector<double>& years,
                      const annual_messages& texts);

}  // namespace pindor_init
