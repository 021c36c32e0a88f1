// Reading the initialization file of a finished run without touching its
// output or restart files.
#include <cstdio>
#include <string>

#include "pindor.h"
#include "run_outputs.h"

namespace pindor_export {

int read_run_init(const pindor::run_inputs& inputs, run_setup& run, std::string* messages) {
  run.init_name = inputs.init_name();
  run.base_dir = inputs.base_dir();
  // The readers' messages go to standard output, as the run's do, or are kept.
  stdio_sink printed;
  capture_sink kept;
  pindor::init_setup setup;
  const int status = pindor::read_init_setup(
      inputs, messages != nullptr ? static_cast<message_sink&>(kept) : printed, setup);
  switch (setup.stopped) {
    case pindor::init_setup::stop::open:
      std::printf("Error opening the initialization file %s: nothing exported\n",
                  run.init_name.c_str());
      break;
    case pindor::init_setup::stop::header:
      std::printf("Error reading the header line of %s: nothing exported\n", run.init_name.c_str());
      break;
    case pindor::init_setup::stop::reader:
      std::printf("Error in %s() reading %s: nothing exported\n", setup.reader,
                  run.init_name.c_str());
      break;
    case pindor::init_setup::stop::none:
      break;
  }
  run.ctrl = setup.ctrl;
  run.sitec = setup.sitec;
  run.output = setup.output;
  run.met_name = setup.met_name;
  run.met_first_line = setup.met_first_line;
  if (messages != nullptr)
    *messages += kept.messages;
  return status;
}

int read_run_init(const std::string& init_name, run_setup& run) {
  pindor::run_inputs inputs;
  if (const std::string why = pindor::read_inputs(init_name, {}, "", inputs); !why.empty()) {
    std::printf("Error: %s: nothing exported\n", why.c_str());
    return 1;
  }
  return read_run_init(inputs, run);
}

std::string run_setup::path(const std::string& name) const {
  if (base_dir.empty() || std::filesystem::path(name).is_absolute())
    return name;
  return (base_dir / name).string();
}

}  // namespace pindor_export
