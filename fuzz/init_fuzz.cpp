// The initialization file: the fuzzed bytes as the init file, run among the
// site's other files. Inputs are skipped when a word of theirs could name a
// file outside the work directory (an absolute path or one through ..), and
// runs are left out when the time blocks ask for a spinup or for more than
// a few simulated years, so that libFuzzer's time limit catches real hangs:
// their blocks are still read.
#include <cctype>
#include <cstdio>

#include "fuzz_site.h"
#include "init.h"

namespace {

constexpr int kMaxSimYears = 3;
const char* const kFuzzInit = "fuzz.ini";

// No word starts with / or holds .., as the readers split words.
bool names_stay_inside(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    std::size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    const std::string word = text.substr(at, end - at);
    if (word.starts_with('/') || word.find("..") != std::string::npos)
      return false;
    at = end;
  }
  return true;
}

// Reads the blocks up to "TIME_DEFINE" as the program does (opening no
// output); false when they read and ask for a long run.
bool short_run() {
  file init;
  init.name = kFuzzInit;
  init.ptr = std::fopen(kFuzzInit, "r");
  if (init.ptr == nullptr)
    return true;
  point pt;
  restartctrl restart;
  control ctrl;
  capture_sink sink;
  run_context ctx(sink);
  const bool read = std::fgets(pt.header, sizeof pt.header, init.ptr) != nullptr &&
                    met_init(ctx, init, pt) == 0 && restart_init(ctx, init, restart, false) == 0 &&
                    time_init(sink, init, ctrl) == 0;
  std::fclose(init.ptr);
  if (pt.metf.ptr != nullptr)
    std::fclose(pt.metf.ptr);
  return !read || (ctrl.spinup == 0 && ctrl.simyears <= kMaxSimYears);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = pindor_fuzz::as_text(data, size);
  if (!names_stay_inside(text))
    return 0;
  pindor_fuzz::Site& site = pindor_fuzz::site();
  site.enter({{kFuzzInit, text}});
  if (short_run())
    pindor_fuzz::Site::run_here(kFuzzInit);
  site.leave();
  return 0;
}
