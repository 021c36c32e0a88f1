// The primitives of the block readers: one typed value per line, the value
// lines of a block, the keyword that opens a block, a file name that is read
// and opened or discarded, and the annual value files of the CO2 and
// N-deposition blocks. Used by the readers of this folder only.
#pragma once

#include <initializer_list>
#include <vector>

#include "pindor_context.h"
#include "pindor_records.h"

// Reads one value from the current position of f and skips the rest of its
// line: the value is the first word, whatever follows it on the line is a
// free comment. type 'd': value is a double* and 'i' an int*, read as
// scan_number reads them (a double that is not finite fails the read); 's':
// a std::string* (one word, any length).
int scan_value(message_sink& msg, const file& f, void* value, char type);

// One value line of a block: where the value goes, its scan_value type and
// the reader's message when the line cannot be read.
struct value_line {
  void* value;        // out: double*, int* or std::string*, as type says
  char type;          // 'd', 'i' or 's'
  const char* error;  // printed (as is) after scan_value's own message
};

// Reads the value lines of a block in order, one value per line; stops at
// the first line that cannot be read, prints that line's message and fails.
//   f      in: the open text file, read from its current position
//   lines  in: the lines to read, their targets written in order
int scan_lines(message_sink& msg, const file& f, std::initializer_list<value_line> lines);

// Reads a file name word from init into target.name and opens it in mode.
int scan_open_file(run_context& ctx, const file& init, file& target, char mode);

// Reads the keyword word that opens a block and compares it with keyword.
//   read_error       printed when no word can be read
//   mismatch_format  printf format with the expected keyword and f.name
int scan_keyword(message_sink& msg, const file& f, const char* keyword, const char* read_error,
                 const char* mismatch_format);

namespace pindor_init {

// Reads the next word of init (a file name that is not opened) and throws it
// away; 0 on success, 1 when there is none, after scan_value's message and
// then error.
int discard_word(message_sink& msg, const file& init, const char* error);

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

// Opens the annual file named on the next line of init for binary reading,
// reads its simyears values (read_annual_values) and closes it again.
int annual_array_init(run_context& ctx, const file& init, int simyears, std::vector<double>& values,
                      std::vector<double>& years, const annual_messages& texts);

}  // namespace pindor_init
