// The ecophysiological constants file: the fuzzed bytes as the epc file of
// the site's run.
#include "fuzz_site.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pindor_fuzz::site().run(pindor_fuzz::kInit,
                          {{pindor_fuzz::kEpc, pindor_fuzz::as_text(data, size)}});
  return 0;
}
