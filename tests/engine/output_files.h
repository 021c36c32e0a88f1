// Binary output files of the engine tests: a file record opened for writing
// in a temporary directory, read back as floats once closed.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "pindor_records.h"
#include "test_support.h"

namespace pindor_test {

struct OutFile {
  file f;
  OutFile(const TempDir& dir, const std::string& name) {
    f.name = (dir.path() / name).string();
    f.ptr = std::fopen(f.name.c_str(), "wb");
  }
  // A file opened for reading only: every write to it stores nothing.
  static OutFile unwritable(const TempDir& dir, const std::string& name) {
    OutFile out(dir, name);
    out.close();
    out.f.ptr = std::fopen(out.f.name.c_str(), "rb");
    return out;
  }
  OutFile(OutFile&& other) noexcept : f(other.f) { other.f.ptr = nullptr; }
  ~OutFile() { close(); }
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  OutFile& operator=(OutFile&&) = delete;

  void close() {
    if (f.ptr)
      std::fclose(f.ptr);
    f.ptr = nullptr;
  }
  // Closes the stream and returns every float written.
  std::vector<float> floats() {
    close();
    return read_floats(f.name);
  }
};

}  // namespace pindor_test
