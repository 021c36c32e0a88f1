// Named parameters on the texts of a run's initialization and epc files.
// A parameter's value line is found the way the readers find it: the blocks
// in their fixed order, each a keyword line and then its value lines, blank
// lines passed over, the value being the first word of its line. A value set
// by name is kept as a value beside the texts (give_settings hands it to the
// readers), and taken in place of its line's word wherever a line is read.
//
// Functions that can fail return the reason as a sentence naming the
// parameter, and "" on success.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "init.h"
#include "pindor.h"
#include "pindor_parameter_table.h"

namespace pindor {

// Where a parameter's value sits in its text.
struct value_place {
  std::size_t begin = 0;  // first byte of the value word (code lists: of the count)
  std::size_t end = 0;    // one past its last byte
  int line = 0;           // line number of the value line, from 1
  std::string_view word;  // the value as the run takes it: the word, or the value set
  // Code lists only: the codes as the reader reads them, and the bytes from
  // the end of the count line to the end of the last code line.
  std::vector<int> codes;
  std::size_t codes_begin = 0;
  std::size_t codes_end = 0;
};

// The table entry of a name; null with the reason (the closest valid names)
// in error.
const parameter* lookup_parameter(std::string_view name, std::string& error);

// Up to n names of the table closest to name: by edit distance to the whole
// name or to the part after its dot, ties in table order.
std::vector<std::string> closest_parameter_names(std::string_view name, std::size_t n = 3);

// Finds p's value line in text, the init file's for init parameters, the
// epc file's for epc ones.
std::string locate_value(const input_text& text, const parameter& p, value_place& place);

// Called with each value line in file order; false stops the walk.
using value_visitor = std::function<bool(const parameter& p, const value_place& place)>;

// Where a walk found the keyword lines, and where it could not go on.
struct walk_marks {
  struct keyword {
    const parameter_block* block;
    std::size_t begin;  // first byte of the keyword
    int line;           // its line, from 1
  };
  std::vector<keyword> keywords;  // the keyword lines found, in order
  int stopped_line = 0;           // the line the walk could not go past (0: it did not stop)
};

// Walks every value line of text, the init or the epc file as file says, in
// one pass; a line with a value among settings (the last of its name) has it
// as its word and codes. "" when the walk ended (at the last block or where visit stopped
// it), otherwise why the lines cannot be followed further: a missing or
// misplaced keyword or value line, a count of codes that is not one.
//   marks  out (may be null): the keyword lines and the line of a stop
std::string walk_values(const input_text& text, parameter_file file, const value_visitor& visit,
                        walk_marks* marks = nullptr,
                        const std::vector<parameter_setting>* settings = nullptr);

// The number a value word holds for p, as its reader reads it (the whole
// word an integer for ints and flags, a leading finite floating-point number
// for doubles); false when it holds none, or p is not numeric.
bool number_of(const parameter& p, std::string_view word, double& value);

// The value of p as its line holds it: the value word as written, a code
// list as its codes joined by ",".
std::string read_value(const input_text& text, const parameter& p, std::string& value);

// Checks value against p's type: an int a whole decimal integer that fits an
// int, a double a finite number, a word or file name one word without white
// space, a code list codes separated by commas, each naming an output
// variable.
std::string value_refusal(const parameter& p, std::string_view value);

// The last value of settings for p, or null.
const std::string* setting_of(const std::vector<parameter_setting>& settings, const parameter& p);

// A code list's value: its codes joined by ",", after value_refusal.
std::string codes_value(const parameter& p, std::string_view value);

// The values of settings (each passed value_refusal) as the readers take them
// in place of their lines' words, the last of each name; a double as the
// readers' scanner reads the text.
void give_settings(const std::vector<parameter_setting>& settings, row_reading& rows);

// "" when the run reads p's line, given the flags of inputs (co2.file only
// with co2.varco2 nonzero, ndep.file only with ndep.doramp 1, a restart file
// only with its flag nonzero); otherwise why not.
std::string why_line_unread(const run_inputs& inputs, const parameter& p);

}  // namespace pindor
