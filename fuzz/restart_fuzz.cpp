// The restart record: the fuzzed bytes as the input restart file of the
// site's run from a record, which keeps the record's met year.
#include "fuzz_site.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pindor_fuzz::site().run(pindor_fuzz::kRestartInit,
                          {{pindor_fuzz::kRestart, pindor_fuzz::as_text(data, size)}});
  return 0;
}
