// The files a run writes, held against the files it reads and against each
// other before any of them is created, and the lock that keeps a second run
// off an output prefix while one writes it.
#pragma once

#include <string>

#include "pindor.h"
#include "pindor_context.h"
#include "run_steps_internal.h"

namespace pindor {

// The first output the run would write (the output restart file, the
// binary outputs and the annual text file its switches ask for, the run
// record) that is one of the files it reads (the initialization, met, epc,
// CO2 and N-deposition files and the input restart file, as far as the
// blocks read so far name them) or another of its outputs, as a sentence
// naming both; "" when there is none. Files that exist are the same when
// they are the same file (device and inode: a link, a hard link or another
// spelling of the name); others when their absolute, normalised paths are.
std::string output_clash(const run_context& ctx, const run_records& r, const run_inputs& inputs);

// An output prefix claimed by one run: an exclusive lock on its annual text
// file, which every run on the prefix writes. The file is opened for the
// lock without being emptied; the lock goes with the object (or the
// process).
class prefix_lock {
 public:
  prefix_lock() = default;
  prefix_lock(const prefix_lock&) = delete;
  prefix_lock& operator=(const prefix_lock&) = delete;
  ~prefix_lock();

  // Takes the lock on the file at path; false only when another run holds
  // it. A file that cannot be opened is left to its own opening to report,
  // and a file system that keeps no locks lets the run go on unlocked.
  bool claim(const std::string& path);

 private:
  int fd_ = -1;
};

}  // namespace pindor
