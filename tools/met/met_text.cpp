// Lines, fields and numbers of a source file.
#include <charconv>
#include <cmath>

#include "met_rows.h"

namespace pindor_met {

std::vector<text_line> split_lines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    text.remove_prefix(3);
  std::vector<text_line> lines;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back({++number, line});
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view trim(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos)
    return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string lower(std::string_view s) {
  std::string l(s);
  for (char& c : l)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return l;
}

namespace {

std::string_view unquote(std::string_view field) {
  field = trim(field);
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
    field = trim(field.substr(1, field.size() - 2));
  return field;
}

}  // namespace

std::vector<std::string_view> split_fields(std::string_view line, char sep) {
  std::vector<std::string_view> fields;
  if (sep == 0) {
    size_t i = 0;
    while (true) {
      i = line.find_first_not_of(" \t", i);
      if (i == std::string_view::npos)
        break;
      const size_t end = line.find_first_of(" \t", i);
      fields.push_back(unquote(line.substr(i, end - i)));
      if (end == std::string_view::npos)
        break;
      i = end;
    }
    return fields;
  }
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i <= line.size(); i++) {
    if (i < line.size() && line[i] == '"') {
      quoted = !quoted;
    } else if (i == line.size() || (line[i] == sep && !quoted)) {
      fields.push_back(unquote(line.substr(start, i - start)));
      start = i + 1;
    }
  }
  return fields;
}

std::string where(const std::string& name, int line) {
  return name + ":" + std::to_string(line) + ": ";
}

number_status read_number(std::string_view field, double& value) {
  const std::string l = lower(field);
  if (l.empty() || l == "na" || l == "nan" || l == "n/a" || l == "null")
    return number_status::missing;
  if (field.front() == '+') {
    field.remove_prefix(1);
    if (field.empty() || field.front() == '-')
      return number_status::not_a_number;
  }
  const char* end = field.data() + field.size();
  const auto [ptr, ec] = std::from_chars(field.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value))
    return number_status::not_a_number;
  return number_status::ok;
}

}  // namespace pindor_met
