// Running a block reader on a small initialization file and capturing what
// it prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pindor_records.h"
#include "test_support.h"

namespace block_test {

inline std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The lines of a file, each ended by a line end.
inline std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Closes the output files that output_init opened.
inline void close_outputs(outputctrl& output) {
  for (file* f :
       {&output.dayout, &output.monavgout, &output.annavgout, &output.annout, &output.anntext}) {
    if (f->ptr != nullptr)
      std::fclose(f->ptr);
    f->ptr = nullptr;
  }
}

struct Outcome {
  int status = -1;
  std::string output;  // standard output, the init file's name shown as @init
};

// Writes content as the init file "run.ini" in dir, opens it for text
// reading and calls reader(ctx, init) with its messages captured.
template <class Reader>
Outcome read_block(const pindor_test::TempDir& dir, const std::string& content, Reader reader) {
  pindor_test::OpenText init(dir.write("run.ini", content));
  Outcome o;
  pindor_test::Captured cap;
  o.status = reader(cap.ctx, init.f);
  o.output = replace_all(cap.sink.messages, init.f.name, "@init");
  return o;
}

}  // namespace block_test
