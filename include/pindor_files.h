// What every program of the project asks of a file before it reads it, and
// how each program ends when memory runs out. A named input must be a
// regular file (or a link to one) of a size a run can hold: opening a FIFO
// waits for a writer that may never come, a device such as /dev/zero never
// ends, and a directory reads as nothing. The check comes before the file
// is opened, so that nothing blocks or grows without a message.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace pindor {

// The most bytes a text input may hold: 256 MiB. A met file's day line is
// about 60 bytes, so this is over four million days (some 12,000 years),
// and an hourly table of weather of 150 years at 200 bytes a line fits as
// well: far more than any real record, and small enough to hold in memory.
inline constexpr std::uintmax_t kTextInputLimit = std::uintmax_t{256} << 20;

// Why the file at path cannot be read as an input, as a clause that follows
// "cannot read PATH: " ("it is a directory, not a regular file"; "it holds
// 300000000 bytes, more than the 268435456 (256 MiB) that a text input may
// hold"), or "" when it is a regular file of at most limit bytes. A path
// that cannot be looked at (a file that does not exist) gives "" too: its
// opening says why.
inline std::string input_file_problem(const std::string& path,
                                      std::uintmax_t limit = kTextInputLimit) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0)
    return "";
  const char* kind = S_ISREG(st.st_mode)    ? nullptr
                     : S_ISDIR(st.st_mode)  ? "a directory"
                     : S_ISFIFO(st.st_mode) ? "a FIFO (named pipe)"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                     : S_ISCHR(st.st_mode)  ? "a character device"
                     : S_ISBLK(st.st_mode)  ? "a block device"
                                            : "not a file";
  if (kind != nullptr)
    return std::string("it is ") + kind + ", not a regular file";
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  if (size > limit)
    return "it holds " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
           " (" + std::to_string(limit >> 20) + " MiB) that a text input may hold";
  return "";
}

// Reads the whole text input at path into text, once input_file_problem
// finds nothing against it; "" on success, otherwise why not, as a clause
// that follows "cannot read PATH: " (that of input_file_problem or the
// system's reason, e.g. "No such file or directory").
inline std::string read_text_input(const std::string& path, std::string& text,
                                   std::uintmax_t limit = kTextInputLimit) {
  if (std::string why = input_file_problem(path, limit); !why.empty())
    return why;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr)
    return std::strerror(errno);
  std::string content;
  char buf[65536];
  std::size_t got = 0;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0 && content.size() <= limit)
    content.append(buf, got);
  const bool failed = std::ferror(f) != 0;
  const int error = errno;
  std::fclose(f);
  if (failed)
    return std::strerror(error);
  if (content.size() > limit)  // it grew while it was read
    return "it holds more than the " + std::to_string(limit >> 20) +
           " MiB that a text input may hold";
  text = std::move(content);
  return "";
}

// The exit status of a program's body, or 1 after "Error: out of memory" on
// the stream (the one its other errors go to) when memory ran out.
template <typename Body>
int exit_status_of(Body body, std::FILE* errors = stdout) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fputs("Error: out of memory\n", errors);
    return 1;
  }
}

}  // namespace pindor
