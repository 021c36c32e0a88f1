// pindor-outputs-doc: writes the catalogue of output codes (markdown) to the
// file named by its one argument, or to standard output without one.
#include <cstdio>
#include <cstring>
#include <string>

#include "outputs_doc.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::printf("Error: pindor-outputs-doc takes at most one argument, the output file\n");
    std::printf("%s", outputs_doc_usage());
    return 1;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("%s", outputs_doc_usage());
    return 0;
  }
  const std::string doc = outputs_doc_markdown();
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
