// Comma-separated lines, as manifests and status tables hold them: a value is
// plain text without commas, quotes or line breaks, or it is quoted ("..."),
// a quote inside written twice (""). No value spans lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pindor_batch {

// Splits one line (without its line break) into its values; "" or why the
// line is not comma-separated values.
std::string split_csv_line(std::string_view line, std::vector<std::string>& values);

// The value quoted for a CSV line: always in quotes, a quote inside doubled.
std::string csv_quoted(std::string_view value);

// The lines of a text, each without its line break ("\n" or "\r\n"). A last
// line without a break counts; torn says whether there is one.
std::vector<std::string_view> text_lines(std::string_view text, bool* torn = nullptr);

}  // namespace pindor_batch
