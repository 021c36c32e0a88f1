// The command line shared by the tools that write a generated document:
// TOOL [FILE] writes the document to FILE, or to standard output without
// one; --help prints the usage text, --version the version. A word that
// begins with - is never taken for the file.
#pragma once

#include <cstdio>
#include <string>

#include "pindor_program.h"

// Returns the exit status.
//   tool   the program's name, for its messages
//   doc    the document
//   usage  the --help text
inline int doc_tool_main(int argc, char** argv, const char* tool, const std::string& doc,
                         const char* usage) {
  if (const int status = pindor_program::standard_options({tool, usage}, argc, argv, {});
      status >= 0)
    return status;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "Error: unknown option %s; see %s --help\n", argv[i], tool);
      return 1;
    }
  }
  if (argc > 2) {
    std::printf("Error: %s takes at most one argument, the output file\n", tool);
    std::printf("%s", usage);
    return 1;
  }
  if (argc == 1) {
    std::fwrite(doc.data(), 1, doc.size(), stdout);
    return 0;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::printf("Error: cannot open %s for writing\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(doc.data(), 1, doc.size(), out) == doc.size();
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    std::printf("Error: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
