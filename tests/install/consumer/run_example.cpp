// run_example DIR INIT OUT: runs the initialization file INIT of the directory
// DIR in memory through the installed run API, and writes what the run's
// files would hold to OUT.dayout, OUT.monavgout, OUT.annavgout, OUT.annout,
// OUT_ann.txt and its messages to OUT.stdout. The exit status is the run's.
#include <pindor/pindor.h>
#include <pindor/pindor_version.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool write(const std::string& path, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}

bool write_output(const std::string& path, const pindor::binary_output& output) {
  return !output.written || write(path, output.values.data(), output.values.size() * sizeof(float));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: run_example DIR INIT OUT\n");
    return 1;
  }
  if (std::strcmp(pindor::project_version(), PINDOR_VERSION) != 0) {
    std::fprintf(stderr, "the library is %s, its header %s\n", pindor::project_version(),
                 PINDOR_VERSION);
    return 1;
  }
  pindor::run_inputs inputs;
  if (const std::string error = pindor::read_inputs(argv[2], {}, argv[1], inputs); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  pindor::run_options options;
  options.write_files = false;
  options.keep_outputs = true;
  const pindor::run_result r = pindor::run(inputs, options);
  const std::string out = argv[3];
  const bool ok = write(out + ".stdout", r.messages.data(), r.messages.size()) &&
                  write_output(out + ".dayout", r.daily) &&
                  write_output(out + ".monavgout", r.monthly_average) &&
                  write_output(out + ".annavgout", r.annual_average) &&
                  write_output(out + ".annout", r.annual) &&
                  write(out + "_ann.txt", r.annual_text.data(), r.annual_text.size());
  if (!ok) {
    std::fprintf(stderr, "cannot write the outputs %s.*\n", out.c_str());
    return 1;
  }
  return r.status;
}
