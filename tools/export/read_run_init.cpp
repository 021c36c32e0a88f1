// Reading the initialization file of a finished run without touching its
// output or restart files.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "init.h"
#include "pindor.h"
#include "run_outputs.h"

namespace pindor_export {

namespace {

// The records the block readers fill; only some of them are kept.
struct init_records {
  file init;
  struct point point;
  restartctrl restart;
  climchange scc;
  simin in;
};

// The first line of an open file, without its line end and at most 4096
// characters long; "" when there is none.
std::string first_line(const file& f) {
  std::string line;
  std::rewind(f.ptr);
  for (int c; line.size() < 4096 && (c = std::fgetc(f.ptr)) != EOF && c != '\n';)
    line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

void close_file(file& f) {
  if (f.ptr != nullptr)
    std::fclose(f.ptr);
  f.ptr = nullptr;
}

// The blocks in the order of the file, each read by the run's own reader.
int read_blocks(run_context& ctx, init_records& r, run_setup& run) {
  message_sink& msg = ctx.messages;
  simin& in = r.in;
  const struct {
    const char* reader;
    std::function<int()> read;
  } blocks[] = {
      {"met_init", [&] { return met_init(ctx, r.init, r.point); }},
      {"restart_init", [&] { return restart_init(ctx, r.init, r.restart, false); }},
      {"time_init", [&] { return time_init(msg, r.init, in.ctrl); }},
      {"scc_init", [&] { return scc_init(msg, r.init, r.scc); }},
      {"co2_init", [&] { return co2_init(ctx, r.init, in.co2, in.ctrl.simyears); }},
      {"sitec_init", [&] { return sitec_init(msg, r.init, in.sitec); }},
      {"ramp_ndep_init",
       [&] { return ramp_ndep_init(ctx, r.init, in.ndepctrl, in.ctrl.simyears); }},
      {"epc_init", [&] { return epc_init(ctx, r.init, in.epc); }},
      {"wstate_init", [&] { return wstate_init(msg, r.init, in.sitec, in.ws); }},
      {"cnstate_init", [&] { return cnstate_init(msg, r.init, in.epc, in.cs, in.cinit, in.ns); }},
      {"output_init", [&] { return output_init(ctx, r.init, run.output, false); }},
      {"end_init", [&] { return end_init(msg, r.init); }},
  };
  for (const auto& b : blocks) {
    if (b.read()) {
      std::printf("Error in %s() reading %s: nothing exported\n", b.reader, r.init.name.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int read_run_init(const pindor::run_inputs& inputs, run_setup& run, std::string* messages) {
  // The records of a run are large; they live on the heap, not the stack.
  auto r = std::make_unique<init_records>();
  const pindor::run_inputs_state state = inputs.state();
  run.init_name = inputs.init_name();
  run.base_dir = inputs.base_dir();
  r->init.name = run.init_name;
  // The readers' messages go to standard output, as the run's do, or are kept.
  stdio_sink printed;
  capture_sink kept;
  run_context ctx(messages != nullptr ? static_cast<message_sink&>(kept) : printed);
  ctx.base_dir = inputs.base_dir();
  for (const pindor::input_text& served : state.served)
    ctx.served[served.name] = std::make_shared<const std::string>(served.content);
  if (state.init_present)
    ctx.served[state.init.name] = std::make_shared<const std::string>(state.init.content);
  if (state.epc_present)
    ctx.served[state.epc.name] = std::make_shared<const std::string>(state.epc.content);
  int status = 1;
  if (file_open(ctx, r->init, 'i')) {
    std::printf("Error opening the initialization file %s: nothing exported\n",
                run.init_name.c_str());
  } else if (std::fgets(r->point.header, sizeof r->point.header, r->init.ptr) == nullptr) {
    std::printf("Error reading the header line of %s: nothing exported\n", run.init_name.c_str());
  } else {
    status = read_blocks(ctx, *r, run);
  }
  run.ctrl = r->in.ctrl;
  run.sitec = r->in.sitec;
  run.met_name = r->point.metf.name;
  if (status == 0)
    run.met_first_line = first_line(r->point.metf);
  close_file(r->init);
  close_file(r->point.metf);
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
