// The converters of pindor-met, every source: the first byte picks the
// source (Daymet, SILO, or a table whose columns the first line names), the
// rest is the downloaded file; what reads is converted to a met file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "met_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1)
    return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  pindor_met::met_source src;
  pindor_met::year_range years;
  std::string error;
  int failed = 1;
  switch (data[0] % 3) {
    case 0:
      failed = pindor_met::read_daymet("fuzz.csv", text, years, src, error);
      break;
    case 1:
      failed = pindor_met::read_silo("fuzz.met", text, years, src, error);
      break;
    default: {
      const std::size_t end = text.find('\n');
      pindor_met::table_layout layout;
      if (end == std::string_view::npos ||
          pindor_met::parse_columns(text.substr(0, end), layout, error) != 0)
        return 0;
      failed = pindor_met::read_table("fuzz.txt", text.substr(end + 1), layout, years, src, error);
    }
  }
  if (failed != 0)
    return 0;
  pindor_met::convert_options options;
  options.lat = 45.0;
  pindor_met::met_file met;
  std::vector<std::string> warnings;
  pindor_met::convert(src, options, met, warnings, error);
  return 0;
}
