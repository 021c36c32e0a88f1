// Comma-separated lines: split strictly, quoted always.
#include "csv.h"

#include <algorithm>

namespace pindor_batch {

std::string split_csv_line(std::string_view line, std::vector<std::string>& values) {
  values.clear();
  std::size_t i = 0;
  for (;;) {
    const std::string field = "value " + std::to_string(values.size() + 1);
    std::string value;
    if (i < line.size() && line[i] == '"') {
      for (++i;; ++i) {
        if (i == line.size())
          return field + " opens a quote that does not close on its line";
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            value += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        value += line[i];
      }
      if (i < line.size() && line[i] != ',')
        return field + " has text after its closing quote";
    } else {
      const std::size_t end = std::min(line.find(',', i), line.size());
      value = line.substr(i, end - i);
      if (value.find('"') != std::string::npos)
        return field +
               " holds a quote but does not start with one (quote the whole value and "
               "write a quote inside as \"\")";
      i = end;
    }
    values.push_back(std::move(value));
    if (i == line.size())
      return "";
    ++i;  // past the comma
  }
}

std::string csv_quoted(std::string_view value) {
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"')
      quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::vector<std::string_view> text_lines(std::string_view text, bool* torn) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) {
      if (torn != nullptr)
        *torn = true;
      return lines;
    }
    start = end + 1;
  }
  if (torn != nullptr)
    *torn = false;
  return lines;
}

}  // namespace pindor_batch
