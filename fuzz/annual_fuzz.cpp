// The annual files: the first byte chooses the file (even: the CO2 file,
// odd: the N-deposition file), the rest is its content, for the site's run
// of two years with both.
#include "fuzz_site.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const char* file = data[0] % 2 == 0 ? pindor_fuzz::kCo2 : pindor_fuzz::kNdep;
  pindor_fuzz::site().run(pindor_fuzz::kInit, {{file, pindor_fuzz::as_text(data + 1, size - 1)}});
  return 0;
}
