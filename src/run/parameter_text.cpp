// Named parameters on the texts of a run's files: finding a value line as
// the readers do, reading its value word, and the values set in its place.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "parameter_text_internal.h"
#include "pindor_output_table.h"

namespace pindor {

namespace {

// The header line of the initialization file is read as a line of at most
// 99 characters (its rest, if any, is read as the next value line).
constexpr std::size_t kHeaderLength = 99;

bool is_white(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads a text as the readers read it: value line by value line.
class line_cursor {
 public:
  line_cursor(const std::string& text, parameter_file file) : text_(text) {
    if (file == parameter_file::init) {
      const std::size_t eol = text_.find('\n');
      pos_ = std::min(
          {eol == std::string::npos ? text_.size() : eol + 1, kHeaderLength, text_.size()});
      if (pos_ > 0 && text_[pos_ - 1] == '\n')
        ++line_;
    }
  }

  // The next value line: its first word and where it is; false at the end
  // of the text.
  bool next(std::size_t& begin, std::size_t& end, int& line) {
    while (pos_ < text_.size() && is_white(text_[pos_])) {
      if (text_[pos_] == '\n')
        ++line_;
      ++pos_;
    }
    if (pos_ == text_.size())
      return false;
    begin = pos_;
    while (pos_ < text_.size() && !is_white(text_[pos_])) ++pos_;
    end = pos_;
    line = line_;
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    return true;
  }

  // Where the current line ends: its line end, or the end of the text.
  std::size_t line_end() const { return pos_; }

 private:
  const std::string& text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// A whole word as a decimal integer that fits an int, as the int reader
// takes it: an optional sign and decimal digits, nothing else.
std::optional<int> whole_int(std::string_view word) {
  std::size_t i = 0;
  const bool negative = i < word.size() && word[i] == '-';
  if (i < word.size() && (word[i] == '+' || word[i] == '-'))
    ++i;
  if (i == word.size())
    return std::nullopt;
  long long v = 0;
  for (; i < word.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(word[i])))
      return std::nullopt;
    v = v * 10 + (word[i] - '0');
    if (v > -static_cast<long long>(INT_MIN))
      return std::nullopt;
  }
  if (negative)
    v = -v;
  if (v < INT_MIN || v > INT_MAX)
    return std::nullopt;
  return static_cast<int>(v);
}

bool has_white(std::string_view v) {
  return std::any_of(v.begin(), v.end(), is_white);
}

std::string in_quotes(std::string_view v) {
  return shown_value(v);
}

// Damerau-free edit distance (insertions, deletions, substitutions).
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The length of the longest run of characters that a and b share.
std::size_t common_run(std::string_view a, std::string_view b) {
  std::size_t best = 0;
  std::vector<std::size_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      next[j] = a[i - 1] == b[j - 1] ? row[j - 1] + 1 : 0;
      best = std::max(best, next[j]);
    }
    std::swap(row, next);
  }
  return best;
}

// The codes of a code-list value: integers separated by commas, blanks
// around them allowed; an empty value is an empty list.
std::string parse_codes(const parameter& p, std::string_view value, std::vector<int>& codes) {
  codes.clear();
  if (value.find_first_not_of(" \t") == std::string_view::npos)
    return "";
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = value.find(',', start);
    std::string_view item = value.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::size_t first = item.find_first_not_of(" \t");
    const std::size_t last = item.find_last_not_of(" \t");
    item =
        first == std::string_view::npos ? std::string_view() : item.substr(first, last - first + 1);
    const std::optional<int> code = whole_int(item);
    if (!code)
      return std::string(p.name) +
             " takes output codes separated by commas (e.g. 20,509,623), not " + in_quotes(value);
    if (!output_code_valid(*code))
      return std::string(p.name) + ": code " + std::to_string(*code) +
             " names no output variable (docs/outputs.md lists them)";
    codes.push_back(*code);
    if (comma == std::string_view::npos)
      return "";
    start = comma + 1;
  }
}

std::string file_of(parameter_file file) {
  return file == parameter_file::init ? "initialization file" : "epc file";
}

}  // namespace

std::vector<std::string> closest_parameter_names(std::string_view name, std::size_t n) {
  struct scored {
    std::size_t distance;  // fewest edits to the name or to its part after the dot
    std::size_t shared;    // longest run of characters in common, for ties
    std::size_t index;
  };
  std::vector<scored> all;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const std::string_view full = parameters[i].name;
    const std::string_view tail = full.substr(full.find('.') + 1);
    all.push_back({std::min(edit_distance(name, full), edit_distance(name, tail)),
                   common_run(name, full), i});
  }
  std::stable_sort(all.begin(), all.end(), [](const scored& a, const scored& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.shared > b.shared;
  });
  std::vector<std::string> names;
  for (std::size_t i = 0; i < all.size() && i < n; ++i)
    names.emplace_back(parameters[all[i].index].name);
  return names;
}

const parameter* lookup_parameter(std::string_view name, std::string& error) {
  if (const parameter* p = find_parameter(name))
    return p;
  const std::vector<std::string> near = closest_parameter_names(name);
  error = "unknown parameter " + in_quotes(name) + "; the closest names are ";
  for (std::size_t i = 0; i < near.size(); ++i)
    error += (i == 0 ? "" : i + 1 == near.size() ? " and " : ", ") + near[i];
  return nullptr;
}

namespace {

// "the <what> ends before <thing>", after the name of the parameter looked for.
std::string ended(const std::string& named, const std::string& what, const std::string& thing) {
  return named + "the " + what + " ends before " + thing;
}

// Walks the blocks of text (of the given file) in reading order, calling
// visit with every value line until it returns false. wanted, when given,
// is the parameter whose line is looked for: the reasons name it, and a
// code of its list that is not a number stops the walk. "" when the walk
// ended (at the last block or where visit stopped it), otherwise why the
// file's lines cannot be followed further.
std::string walk(const input_text& text, parameter_file file, const parameter* wanted,
                 const value_visitor& visit, walk_marks* marks = nullptr,
                 const std::vector<parameter_setting>* settings = nullptr) {
  const std::string what = file_of(file) + " " + text.name;
  const std::string named = wanted != nullptr ? std::string(wanted->name) + ": " : "";
  const std::string cannot =
      wanted != nullptr ? named + "its line cannot be found in the " + what : "the " + what;
  line_cursor cursor(text.content, file);
  std::size_t begin = 0, end = 0;
  int line = 0;
  auto word = [&] { return std::string_view(text.content).substr(begin, end - begin); };
  auto stop = [&](std::string why) {
    if (marks != nullptr)
      marks->stopped_line = line;
    return why;
  };
  for (const parameter_block& block : parameter_blocks) {
    if (block.file != file)
      continue;
    if (!cursor.next(begin, end, line))
      return stop(cannot + ": the file ends before the keyword " + block.keyword);
    if (word() != block.keyword)
      return stop(cannot + ": line " + std::to_string(line) + " holds " + in_quotes(word()) +
                  " where the keyword " + block.keyword + " is expected");
    if (marks != nullptr)
      marks->keywords.push_back({&block, begin, line});
    for (const parameter& q : parameters) {
      if (q.file != file || std::string_view(q.block) != block.keyword)
        continue;
      if (!cursor.next(begin, end, line))
        return stop(ended(named, what,
                          "the line of " + std::string(q.name) + " (value line " +
                              std::to_string(q.position) + " of " + block.keyword + ")"));
      value_place place{begin, end, line, word(), {}, 0, 0};
      if (q.type == parameter_type::code_list) {
        const std::optional<int> count = whole_int(word());
        if (!count || *count < 0)
          return stop(cannot + ": the count of " + block.keyword + " at line " +
                      std::to_string(line) + " is " + in_quotes(word()) +
                      ", not a number of codes");
        place.codes_begin = place.codes_end = cursor.line_end();
        for (int i = 0; i < *count; ++i) {
          if (!cursor.next(begin, end, line))
            return stop(ended(named, what, "code #" + std::to_string(i) + " of " + block.keyword));
          const std::optional<int> code = whole_int(word());
          if (!code && &q == wanted)
            return named + "line " + std::to_string(line) + " of " + text.name + " holds " +
                   in_quotes(word()) + ", not an output code";
          if (!code)
            return stop(cannot + ": line " + std::to_string(line) + " holds " + in_quotes(word()) +
                        " where code #" + std::to_string(i) + " of " + block.keyword +
                        ", a whole number, is expected");
          place.codes.push_back(*code);
          place.codes_end = cursor.line_end();
        }
      }
      if (const std::string* set = settings != nullptr ? setting_of(*settings, q) : nullptr) {
        place.word = *set;
        if (q.type == parameter_type::code_list)
          parse_codes(q, *set, place.codes);
      }
      if (!visit(q, place))
        return "";
    }
  }
  return "";
}

}  // namespace

std::string walk_values(const input_text& text, parameter_file file, const value_visitor& visit,
                        walk_marks* marks, const std::vector<parameter_setting>* settings) {
  return walk(text, file, nullptr, visit, marks, settings);
}

std::string locate_value(const input_text& text, const parameter& p, value_place& place) {
  bool found = false;
  std::string error = walk(text, p.file, &p, [&](const parameter& q, const value_place& at) {
    if (&q != &p)
      return true;
    place = at;
    found = true;
    return false;
  });
  if (!error.empty() || found)
    return error;
  return std::string(p.name) + ": its line cannot be found in the " + file_of(p.file) + " " +
         text.name;
}

std::string read_value(const input_text& text, const parameter& p, std::string& value) {
  value_place place;
  if (std::string error = locate_value(text, p, place); !error.empty())
    return error;
  if (p.type != parameter_type::code_list) {
    value = text.content.substr(place.begin, place.end - place.begin);
    return "";
  }
  value.clear();
  for (std::size_t i = 0; i < place.codes.size(); ++i)
    value += (i == 0 ? "" : ",") + std::to_string(place.codes[i]);
  return "";
}

bool number_of(const parameter& p, std::string_view word, double& value) {
  if (p.type == parameter_type::real) {
    const std::string w(word);
    char* rest = nullptr;
    const double v = std::strtod(w.c_str(), &rest);
    if (rest == w.c_str() || !std::isfinite(v))
      return false;
    value = v;
    return true;
  }
  if (p.type != parameter_type::integer && p.type != parameter_type::flag)
    return false;
  const std::optional<int> v = whole_int(word);
  if (!v)
    return false;
  value = *v;
  return true;
}

std::string value_refusal(const parameter& p, std::string_view value) {
  const std::string name = p.name;
  switch (p.type) {
    case parameter_type::code_list: {
      std::vector<int> codes;
      return parse_codes(p, value, codes);
    }
    case parameter_type::integer:
    case parameter_type::flag:
      if (!whole_int(value))
        return name + " takes a whole number that fits an int, not " + in_quotes(value);
      return "";
    case parameter_type::real: {
      const std::string v(value);
      char* rest = nullptr;
      const double d = std::strtod(v.c_str(), &rest);
      if (v.empty() || has_white(v) || *rest != '\0' || !std::isfinite(d))
        return name + " takes a finite number (" + p.unit + "), not " + in_quotes(value);
      // A hexadecimal number (0x1p3, which strtod takes) is refused: a value
      // set by name is a decimal number, as a person writes it.
      if (v.find_first_of("xX") != std::string::npos)
        return name + " takes a decimal number (" + p.unit + "), not the hexadecimal " +
               in_quotes(value);
      return "";
    }
    case parameter_type::word:
    case parameter_type::file_name:
      if (value.empty() || has_white(value))
        return name + " takes one word without white space, not " + in_quotes(value);
      return "";
  }
  return name + ": unknown type";
}

const std::string* setting_of(const std::vector<parameter_setting>& settings, const parameter& p) {
  for (auto s = settings.rbegin(); s != settings.rend(); ++s)
    if (s->name == p.name)
      return &s->value;
  return nullptr;
}

std::string codes_value(const parameter& p, std::string_view value) {
  std::vector<int> codes;
  parse_codes(p, value, codes);
  std::string joined;
  for (std::size_t i = 0; i < codes.size(); ++i)
    joined += (i == 0 ? "" : ",") + std::to_string(codes[i]);
  return joined;
}

void give_settings(const std::vector<parameter_setting>& settings, row_reading& rows) {
  for (const parameter_setting& s : settings) {
    const parameter* p = find_parameter(s.name);
    if (p == nullptr)
      continue;
    row_value& v = rows.given[static_cast<std::size_t>(p - parameters.data())];
    v = {};
    v.set = true;
    switch (p->type) {
      case parameter_type::integer:
      case parameter_type::flag:
        v.integer = whole_int(s.value).value_or(0);
        break;
      case parameter_type::real: {
        text_cursor text{s.value.data(), s.value.data() + s.value.size()};
        scan_number(text, &v.real, 'd');
        break;
      }
      case parameter_type::word:
      case parameter_type::file_name:
        v.word = s.value;
        break;
      case parameter_type::code_list:
        parse_codes(*p, s.value, v.codes);
        break;
    }
  }
}

std::string why_line_unread(const run_inputs& inputs, const parameter& p) {
  if (p.read_when == nullptr)
    return "";
  const parameter* flag = find_parameter(p.read_when);
  double v = 0.0;
  // A flag line that cannot be read fails in its reader; the run reads on.
  if (flag == nullptr || !inputs.get(flag->name, v).empty())
    return "";
  const bool read = p.read_when_value == kReadWhenNonzero ? v != 0.0 : v == p.read_when_value;
  if (read)
    return "";
  std::string why = std::string(p.name) + " is not read while " + flag->name + " is " +
                    std::to_string(static_cast<int>(v));
  if (p.read_when_value != kReadWhenNonzero)
    why += " (it is read when " + std::string(flag->name) + " is " +
           std::to_string(p.read_when_value) + ")";
  return why;
}

std::string format_real(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string parse_setting(std::string_view text, parameter_setting& setting) {
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos || eq == 0)
    return "--set " + std::string(text) + ": a setting is NAME=VALUE";
  setting = {std::string(text.substr(0, eq)), std::string(text.substr(eq + 1))};
  return "";
}

}  // namespace pindor
