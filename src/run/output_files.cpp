// The files a run writes, against the files it reads and against each other.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "output_files_internal.h"

namespace pindor {

namespace {

// A file of the run as the messages name it, and what it is.
struct run_file {
  std::string role;
  std::string name;
};

// What makes two names one file: the file itself when it exists, otherwise
// the path it would be created at.
struct file_identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;

  bool operator==(const file_identity& o) const {
    return exists == o.exists && (exists ? device == o.device && inode == o.inode : path == o.path);
  }
};

file_identity identity_of(const run_context& ctx, const std::string& name) {
  namespace fs = std::filesystem;
  const std::string path = ctx.resolve(name);
  file_identity id;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return id;
  }
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec).lexically_normal();
  const fs::path canonical = fs::weakly_canonical(absolute, ec);
  id.path = (ec ? absolute : canonical).lexically_normal().string();
  return id;
}

std::vector<run_file> outputs_of(const run_records& r) {
  std::vector<run_file> files;
  if (r.restart.write_restart)
    files.push_back({"output restart file", r.restart.out_restart.name});
  const outputctrl& o = r.output;
  const struct {
    const char* role;
    const file& f;
    bool wanted;
  } binary[] = {
      {"daily output", o.dayout, o.dodaily != 0},
      {"monthly average output", o.monavgout, o.domonavg != 0},
      {"annual average output", o.annavgout, o.doannavg != 0},
      {"annual output", o.annout, o.doannual != 0},
      {"annual text file", o.anntext, true},
  };
  for (const auto& b : binary)
    if (b.wanted)
      files.push_back({b.role, b.f.name});
  files.push_back({"run record", o.outprefix + ".run.json"});
  return files;
}

// The files the run read, by the roles the inputs give their names; the
// met file also when its days were given (the file of that name is the
// user's still).
std::vector<run_file> inputs_of(const run_context& ctx, const run_records& r,
                                const run_inputs& inputs) {
  auto named = [&](const char* parameter) {
    std::string v;
    return inputs.get(parameter, v).empty() ? v : std::string();
  };
  const run_file roles[] = {
      {"initialization file", r.init.name},
      {"met file", r.point.metf.name},
      {"input restart file", r.restart.read_restart ? r.restart.in_restart.name : ""},
      {"CO2 file", r.in.co2.varco2 != 0 ? named("co2.file") : ""},
      {"N-deposition file", r.in.ndepctrl.doramp == 1 ? named("ndep.file") : ""},
      {"epc file", named("epc.file")},
  };
  std::vector<run_file> files;
  for (const opened_input& in : ctx.inputs) {
    std::string role = "input file";
    for (const run_file& known : roles)
      if (!known.name.empty() && known.name == in.name) {
        role = known.role;
        break;
      }
    files.push_back({role, in.name});
  }
  if (ctx.met != nullptr && !r.point.metf.name.empty())
    files.push_back({"met file", r.point.metf.name});
  return files;
}

}  // namespace

std::string output_clash(const run_context& ctx, const run_records& r, const run_inputs& inputs) {
  const std::vector<run_file> outputs = outputs_of(r);
  const std::vector<run_file> read = inputs_of(ctx, r, inputs);
  std::vector<file_identity> output_ids;
  output_ids.reserve(outputs.size());
  for (const run_file& o : outputs) output_ids.push_back(identity_of(ctx, o.name));
  auto clash = [](const run_file& named, const run_file& other) {
    return "the " + named.role + " " + named.name + " is the " + other.role + " " + other.name +
           "; name another output file";
  };
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (const run_file& in : read)
      if (output_ids[i] == identity_of(ctx, in.name))
        return clash(outputs[i], in);
    // The output restart file, named on its own, comes first.
    for (std::size_t k = 0; k < i; ++k)
      if (output_ids[i] == output_ids[k])
        return clash(outputs[k], outputs[i]);
  }
  return "";
}

prefix_lock::~prefix_lock() {
  if (fd_ >= 0)
    close(fd_);
}

bool prefix_lock::claim(const std::string& path) {
  // Opened apart from the stream that writes the file: the lock belongs to
  // this descriptor, which nothing else closes.
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0)
    return true;
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
    return true;
  close(fd_);
  fd_ = -1;
  return false;
}

}  // namespace pindor
