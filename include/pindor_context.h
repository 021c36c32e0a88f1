// What one run reads and writes through: its message sink, the directory its
// relative file names are taken from, file contents served from memory in
// place of files, and where its outputs go (files, memory or both). The
// readers open every file through it (file_open), so that a run's files are
// the run's own business and many runs can go on in one process at once.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pindor_messages.h"
#include "pindor_records.h"

// An input file the run opened, for the record of what it read.
struct opened_input {
  std::string name;                            // as the run names it
  std::string path;                            // the path opened (name resolved)
  std::shared_ptr<const std::string> content;  // served from memory; null: read from disk
};

// An output file of the run: where its bytes go.
struct output_target {
  std::string name;           // as the run names it
  std::string path;           // the path written (name resolved), when written to disk
  std::FILE* disk = nullptr;  // the file on disk, or null
  std::string memory;         // the bytes written, when kept in memory
  bool keep = false;          // memory holds the bytes
  bool failed = false;        // a write or the closing of the disk file failed
  std::uint64_t bytes = 0;    // bytes written
};

struct run_context {
  explicit run_context(message_sink& sink) : messages(sink) {}
  run_context(const run_context&) = delete;
  run_context& operator=(const run_context&) = delete;

  message_sink& messages;          // the run's messages
  std::filesystem::path base_dir;  // relative names are taken from here (empty: current directory)
  // Contents read in place of the files of these names (as the run names them).
  std::map<std::string, std::shared_ptr<const std::string>> served;
  // The met file's days given as they are: the met file is then not opened.
  std::shared_ptr<const met_days> met;
  bool write_files = true;    // outputs are created on disk
  bool keep_outputs = false;  // outputs are kept in memory

  std::vector<opened_input> inputs;                     // every input opened, in order
  std::vector<std::unique_ptr<output_target>> outputs;  // every output opened, in order

  // The path a name is opened at: as written when absolute or when there is
  // no base directory, otherwise below the base directory.
  std::string resolve(const std::string& name) const {
    if (base_dir.empty() || std::filesystem::path(name).is_absolute())
      return name;
    return (base_dir / name).string();
  }
  // The output of a name, or null.
  const output_target* output(const std::string& name) const {
    for (const auto& o : outputs)
      if (o->name == name)
        return o.get();
    return nullptr;
  }
};
