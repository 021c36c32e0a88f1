// The set-up of a run from its initialization file alone, for the tools that
// read a finished run's outputs.
#include <cstdio>
#include <memory>
#include <string>

#include "init.h"
#include "pindor.h"
#include "run_internal.h"
#include "run_steps_internal.h"

namespace pindor {

namespace {

// The first line of an open file, without its line end and at most 4096
// characters long; "" when there is none.
std::string first_line_of(const file& f) {
  std::string line;
  std::rewind(f.ptr);
  for (int c; line.size() < 4096 && (c = std::fgetc(f.ptr)) != EOF && c != '\n';)
    line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

}  // namespace

int read_init_setup(const run_inputs& inputs, message_sink& messages, init_setup& setup) {
  // The records of a run are large; they live on the heap, not the stack.
  auto r = std::make_unique<run_records>();
  run_context ctx(messages);
  ctx.base_dir = inputs.base_dir();
  ctx.served = run_access::served(inputs);
  for (const input_text* text : {run_access::init(inputs), run_access::epc(inputs)})
    if (text != nullptr)
      ctx.served[text->name] = std::make_shared<const std::string>(text->content);
  setup.stopped = init_setup::stop::none;
  setup.reader = "";
  if (open_init_file(ctx, inputs, *r)) {
    setup.stopped = init_setup::stop::open;
  } else if (std::fgets(r->point.header, sizeof r->point.header, r->init.ptr) == nullptr) {
    setup.stopped = init_setup::stop::header;
  } else {
    for (const init_block& b : kInitBlocks) {
      if (b.read(ctx, *r, {false, {}})) {
        setup.stopped = init_setup::stop::reader;
        setup.reader = b.reader;
        break;
      }
    }
  }
  setup.ctrl = r->in.ctrl;
  setup.sitec = r->in.sitec;
  setup.output = r->output;
  setup.met_name = r->point.metf.name;
  setup.met_first_line =
      setup.stopped == init_setup::stop::none ? first_line_of(r->point.metf) : "";
  close_file(r->init);
  close_file(r->point.metf);
  return setup.stopped == init_setup::stop::none ? 0 : 1;
}

}  // namespace pindor
