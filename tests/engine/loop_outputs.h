// The output files of one daily-loop run in a temporary directory, and a run
// of a loop with its standard output captured.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/output_files.h"
#include "pindor_records.h"
#include "test_support.h"

namespace pindor_test {

struct Outputs {
  TempDir dir;
  OutFile dayout{dir, "t.dayout"};
  OutFile monavgout{dir, "t.monavgout"};
  OutFile annavgout{dir, "t.annavgout"};
  OutFile annout{dir, "t.annout"};
  OutFile anntext{dir, "t_ann.txt"};
  simout out;
  Outputs() {
    out.dayout = dayout.f;
    out.monavgout = monavgout.f;
    out.annavgout = annavgout.f;
    out.annout = annout.f;
    out.anntext = anntext.f;
  }
  std::string text() {
    anntext.close();
    return read_file(anntext.f.name);
  }
};

struct LoopRun {
  int status;
  std::string stdout_text;
};

inline LoopRun run_captured(int (*loop)(message_sink&, const simin&, simout&), const simin& in,
                            simout& out) {
  pindor_test::Captured cap;
  const int status = loop(cap.sink, in, out);
  return {status, cap.sink.messages};
}

}  // namespace pindor_test
