// The reference of the initialization and epc files and of the met file's
// columns as a markdown document, generated from the parameter table and the
// met table so that the document, the overrides and the readers never drift
// apart.
#pragma once

#include <string>

// The whole reference: the naming scheme, one table per block of either file
// (line, name, type, unit, meaning, what the readers refuse, plausible range
// and its source), the met file's columns (kMetColumns), and the full
// references of the sources.
std::string inputs_doc_markdown();

// What pindor-inputs-doc does and how to call it, as its --help prints it.
const char* inputs_doc_usage();
