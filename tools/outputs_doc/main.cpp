// pindor-outputs-doc: writes the catalogue of output codes (markdown) to the
// file named by its one argument, or to standard output without one.
#include "doc_main.h"
#include "outputs_doc.h"

int main(int argc, char** argv) {
  return doc_tool_main(argc, argv, "pindor-outputs-doc", outputs_doc_markdown(),
                       outputs_doc_usage());
}
