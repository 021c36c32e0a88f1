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

using run_file = named_file;

// What makes two names one file: the file itself when it exists, otherwise
// the directory it would be created in and its name there (or, where that
// directory is missing or the name is a link, the path it would be created
// at, its links resolved).
struct file_identity {
  bool exists = false;
  bool in_directory = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;

  bool operator==(const file_identity& o) const {
    if (exists != o.exists || in_directory != o.in_directory)
      return false;
    const bool same_inode = device == o.device && inode == o.inode;
    return exists ? same_inode : in_directory ? same_inode && path == o.path : path == o.path;
  }
};

file_identity identity_of(const std::filesystem::path& base_dir, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path given(name);
  const std::string path =
      base_dir.empty() || given.is_absolute() ? name : (base_dir / given).string();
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
  // One stat of the directory in place of resolving every component of the
  // path (a run names several outputs that do not exist yet).
  if (!ec && absolute.has_filename() && lstat(path.c_str(), &st) != 0 &&
      stat(absolute.parent_path().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    id.in_directory = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.path = absolute.filename().string();
    return id;
  }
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
  return file_clash(inputs_of(ctx, r, inputs), outputs_of(r), ctx.base_dir);
}

std::string file_clash(const std::vector<named_file>& inputs,
                       const std::vector<named_file>& outputs,
                       const std::filesystem::path& base_dir) {
  std::vector<file_identity> input_ids, output_ids;
  input_ids.reserve(inputs.size());
  output_ids.reserve(outputs.size());
  for (const named_file& in : inputs) input_ids.push_back(identity_of(base_dir, in.name));
  for (const named_file& o : outputs) output_ids.push_back(identity_of(base_dir, o.name));
  auto clash = [](const named_file& named, const named_file& other) {
    return "the " + named.role + " " + named.name + " is the " + other.role + " " + other.name +
           "; name another output file";
  };
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i].name.empty())
      continue;
    for (std::size_t k = 0; k < inputs.size(); ++k)
      if (!inputs[k].name.empty() && output_ids[i] == input_ids[k])
        return clash(outputs[i], inputs[k]);
    // An output named before it (the output restart file, named on its own,
    // comes first in a run's outputs).
    for (std::size_t k = 0; k < i; ++k)
      if (!outputs[k].name.empty() && output_ids[i] == output_ids[k])
        return clash(outputs[k], outputs[i]);
  }
  return "";
}

namespace {

// A parameter's value word, or "" when the files lack its line.
std::string value_of(const run_inputs& inputs, const char* parameter) {
  std::string v;
  return inputs.get(parameter, v).empty() ? v : std::string();
}

bool switched_on(const run_inputs& inputs, const char* parameter, double on) {
  double v = 0;
  return inputs.get(parameter, v).empty() && v == on;
}

}  // namespace

std::vector<named_file> files_read(const run_inputs& inputs) {
  std::vector<named_file> files = {
      {"initialization file", inputs.init_name()},
      {"epc file", value_of(inputs, "epc.file")},
      {"met file", value_of(inputs, "met.file")},
  };
  if (!switched_on(inputs, "co2.varco2", 0))
    files.push_back({"CO2 file", value_of(inputs, "co2.file")});
  if (switched_on(inputs, "ndep.doramp", 1))
    files.push_back({"N-deposition file", value_of(inputs, "ndep.file")});
  if (!switched_on(inputs, "restart.read_restart", 0))
    files.push_back({"input restart file", value_of(inputs, "restart.input_file")});
  return files;
}

std::vector<named_file> files_written(const run_inputs& inputs) {
  std::vector<named_file> files;
  if (!switched_on(inputs, "restart.write_restart", 0))
    files.push_back({"output restart file", value_of(inputs, "restart.output_file")});
  const std::string prefix = value_of(inputs, "output.prefix");
  if (prefix.empty())
    return files;
  const struct {
    const char* role;
    const char* suffix;
    const char* flag;
  } outputs[] = {
      {"daily output", ".dayout", "output.dodaily"},
      {"monthly average output", ".monavgout", "output.domonavg"},
      {"annual average output", ".annavgout", "output.doannavg"},
      {"annual output", ".annout", "output.doannual"},
      {"annual text file", "_ann.txt", nullptr},
      {"run record", ".run.json", nullptr},
  };
  for (const auto& o : outputs)
    if (o.flag == nullptr || !switched_on(inputs, o.flag, 0))
      files.push_back({o.role, prefix + o.suffix});
  return files;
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
