// Opening the files of a run in one of four modes, through the run's context.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "init.h"
#include "pindor_files.h"

namespace {

// The writes of an output kept in memory, and also on disk when it is
// written there.
ssize_t target_write(void* cookie, const char* data, std::size_t size) {
  output_target& t = *static_cast<output_target*>(cookie);
  t.memory.append(data, size);
  t.bytes += size;
  if (t.disk != nullptr && std::fwrite(data, 1, size, t.disk) != size) {
    t.failed = true;
    return -1;
  }
  return static_cast<ssize_t>(size);
}

int target_close(void* cookie) {
  output_target& t = *static_cast<output_target*>(cookie);
  if (t.disk != nullptr && std::fclose(t.disk) != 0)
    t.failed = true;
  t.disk = nullptr;
  return t.failed ? EOF : 0;
}

// An input: a content served from memory, or the file at the resolved name
// when it is a regular file of a size a run can hold (otherwise null, with
// why not in refusal).
std::FILE* open_input(run_context& ctx, const std::string& name, const char* how,
                      std::string& refusal) {
  opened_input in{name, ctx.resolve(name), nullptr};
  std::FILE* fp = nullptr;
  if (const auto served = ctx.served.find(name); served != ctx.served.end()) {
    in.content = served->second;
    // Read only: the stream never writes to the buffer.
    fp = fmemopen(const_cast<char*>(in.content->data()), in.content->size(), how);
  } else if (refusal = pindor::input_file_problem(in.path); refusal.empty()) {
    fp = std::fopen(in.path.c_str(), how);
  }
  if (fp != nullptr)
    ctx.inputs.push_back(std::move(in));
  return fp;
}

// An output: the file created on disk, and its bytes kept in memory when the
// run keeps its outputs (or writes no files).
std::FILE* open_output(run_context& ctx, const std::string& name, const char* how) {
  auto t = std::make_unique<output_target>();
  t->name = name;
  t->keep = ctx.keep_outputs || !ctx.write_files;
  if (ctx.write_files) {
    t->path = ctx.resolve(name);
    t->disk = std::fopen(t->path.c_str(), how);
    if (t->disk == nullptr)
      return nullptr;
  }
  std::FILE* fp = t->disk;
  if (t->keep) {
    fp = fopencookie(t.get(), "w", {nullptr, target_write, nullptr, target_close});
    if (fp == nullptr) {
      if (t->disk != nullptr)
        std::fclose(t->disk);
      return nullptr;
    }
  } else {
    t->disk = nullptr;  // the stream is the disk file itself, closed by its owner
  }
  ctx.outputs.push_back(std::move(t));
  return fp;
}

// An output written at the run's end, checked now: it could be written
// where it goes (see whole_file_target_of), without being opened, so an
// existing file keeps its contents. 0, or -1 with errno set.
int writable_now(const run_context& ctx, const std::string& name) {
  if (!ctx.write_files)
    return 0;
  const whole_file_target t = whole_file_target_of(ctx.resolve(name));
  if (t.in_place)
    return access(t.path.c_str(), W_OK);
  struct stat st {};
  if (stat(t.path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return -1;
    }
    if (access(t.path.c_str(), W_OK) != 0)
      return -1;
  } else if (errno != ENOENT) {
    return -1;
  }
  const std::filesystem::path path(t.path);
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  return access(dir.c_str(), W_OK | X_OK);
}

// Why a file could not be opened, and where it was looked for: a relative
// name is taken from the run's directory (its base directory, or the one it
// started in), which the message names with the absolute path.
void explain_open_failure(run_context& ctx, const std::string& name, int error, bool input) {
  namespace fs = std::filesystem;
  const std::string why = std::system_category().message(error);
  if (name.empty() || ctx.served.count(name) != 0)
    return;
  std::error_code ec;
  const fs::path path = fs::absolute(ctx.resolve(name), ec).lexically_normal();
  if (fs::path(name).is_absolute() || ec) {
    ctx.messages.warn("%s: %s\n", name.c_str(), why.c_str());
    return;
  }
  fs::path from = fs::absolute(ctx.base_dir.empty() ? fs::current_path(ec) : ctx.base_dir, ec)
                      .lexically_normal();
  if (!from.has_filename() && from.has_parent_path())
    from = from.parent_path();
  std::string where = path.string();
  const fs::path dir = path.parent_path();
  if (!dir.empty() && !fs::is_directory(dir, ec))
    where +=
        " (" + dir.string() + (fs::exists(dir, ec) ? " is not a directory)" : " does not exist)");
  ctx.messages.warn("%s: %s; relative names are taken from %s, so the file %s is %s\n",
                    name.c_str(), why.c_str(), from.string().c_str(),
                    input ? "looked for" : "to create", where.c_str());
}

}  // namespace

void skip_byte_order_mark(std::FILE* fp) {
  const long start = std::ftell(fp);
  unsigned char mark[3] = {};
  if (start == 0 && std::fread(mark, 1, 3, fp) == 3 && mark[0] == 0xEF && mark[1] == 0xBB &&
      mark[2] == 0xBF)
    return;
  std::fseek(fp, start < 0 ? 0 : start, SEEK_SET);
}

whole_file_target whole_file_target_of(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0)
    return {path, false};
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    return {path, true};
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    std::filesystem::path target = std::filesystem::canonical(path, ec);
    if (!ec)
      return {target.string(), false};
  }
  return {path, false};
}

int file_open(run_context& ctx, file& target, char mode) {
  message_sink& msg = ctx.messages;
  const char* how = nullptr;
  const char* what = nullptr;
  switch (mode) {
    case 'r':
      how = "rb";
      what = "binary read";
      break;
    case 'i':
      how = "r";
      what = "ascii read";
      break;
    case 'w':
      how = "wb";
      what = "binary write";
      break;
    case 'o':
      how = "w";
      what = "ascii write";
      break;
    case 'c':
      what = "binary write";
      break;
    default:
      msg.print("Invalid file mode for file_open ... Exiting\n");
      return 1;
  }
  const bool input = mode == 'r' || mode == 'i';
  bool failed = false;
  std::string refusal;
  if (mode == 'c')
    failed = writable_now(ctx, target.name) != 0;
  else
    target.ptr =
        input ? open_input(ctx, target.name, how, refusal) : open_output(ctx, target.name, how);
  if (failed || (mode != 'c' && target.ptr == nullptr)) {
    const int error = errno;
    msg.print("Can't open %s for %s ... Exiting\n", target.name.c_str(), what);
    if (!refusal.empty())
      msg.warn("%s: %s\n", target.name.c_str(), refusal.c_str());
    else
      explain_open_failure(ctx, target.name, error, input);
    return 1;
  }
  if (mode == 'i')
    skip_byte_order_mark(target.ptr);
  return 0;
}
