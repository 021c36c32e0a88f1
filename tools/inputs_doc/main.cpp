// pindor-inputs-doc: writes the reference of the initialization and epc
// files (markdown) to the file named by its one argument, or to standard
// output without one.
#include "doc_main.h"
#include "inputs_doc.h"

int main(int argc, char** argv) {
  return doc_tool_main(argc, argv, "pindor-inputs-doc", inputs_doc_markdown(), inputs_doc_usage());
}
