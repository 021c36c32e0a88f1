// The command line that every Pindor program shares: --help (-h) prints the
// program's help text on standard output, --version its version, and a word
// beginning with -- that the program does not know is refused with one line
// on standard error, before the program opens any file. For the programs
// only; the core never prints.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <span>
#include <string_view>

#include "pindor_version.h"

namespace pindor_program {

// An option that a program knows, besides --help, -h and --version.
struct option {
  std::string_view name;     // e.g. "--out"
  bool takes_value = false;  // the next word is its value, whatever it looks like
};

struct program {
  std::string_view name;                // e.g. "pindor-export"
  std::string_view help;                // the --help text
  const char* model_version = nullptr;  // shown by --version after Pindor's, when given
};

// Reads the words argv[first..argc) (up to a word "--", after which nothing
// is an option) and returns -1 when the program goes on with them; otherwise
// the exit status after --help or -h (0), --version (0) or an unknown option
// (1: "Error: unknown option --bogus; see PROGRAM --help", nothing on
// standard output), whichever comes first.
inline int standard_options(const program& p, int argc, char** argv, std::span<const option> known,
                            int first = 1) {
  for (int i = first; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--")
      break;
    if (word == "--help" || word == "-h") {
      std::fwrite(p.help.data(), 1, p.help.size(), stdout);
      return 0;
    }
    if (word == "--version") {
      std::printf("%.*s %s", static_cast<int>(p.name.size()), p.name.data(), PINDOR_VERSION);
      if (p.model_version != nullptr)
        std::printf(" (model version %s)", p.model_version);
      std::printf("\n");
      return 0;
    }
    if (!word.starts_with("--"))
      continue;
    const option* found = nullptr;
    for (const option& o : known)
      if (o.name == word)
        found = &o;
    if (found == nullptr) {
      std::fprintf(stderr, "Error: unknown option %.*s; see %.*s --help\n",
                   static_cast<int>(word.size()), word.data(), static_cast<int>(p.name.size()),
                   p.name.data());
      return 1;
    }
    if (found->takes_value)
      ++i;
  }
  return -1;
}

inline int standard_options(const program& p, int argc, char** argv,
                            std::initializer_list<option> known, int first = 1) {
  return standard_options(p, argc, argv, std::span<const option>(known.begin(), known.size()),
                          first);
}

}  // namespace pindor_program
