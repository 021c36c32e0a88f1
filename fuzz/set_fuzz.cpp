// The parameter settings (--set NAME=VALUE, run.params[...] = ...): the
// fuzzed bytes as one setting, split at the first '=', applied to the
// inputs of the driver fixtures and read back; no run. A refusal is a
// reason; anything else must leave values that read back.
#include <cstdint>
#include <string>

#include "pindor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos)
    return 0;
  pindor::run_inputs in;
  if (!pindor::read_inputs("run.ini", {}, PINDOR_FIXTURES, in).empty())
    __builtin_trap();  // the fixtures read
  const std::string name = text.substr(0, eq);
  if (in.set(name, text.substr(eq + 1)).empty()) {
    std::string value;
    if (!in.get(name, value).empty())
      __builtin_trap();  // a value set reads back
    for (const pindor::parameter_setting& v : in.values()) in.get(v.name, value);
  }
  return 0;
}
