// The catalogue of output codes as a markdown document, generated from the
// output table so that the document and the codes the model accepts never
// drift apart.
#pragma once

#include <string>

// The whole catalogue: an introduction, then one section per record with a
// table of code, variable name, record field, units and meaning, and last
// the units and standard names of the NetCDF files.
std::string outputs_doc_markdown();

// What pindor-outputs-doc does and how to call it, as its --help prints it.
const char* outputs_doc_usage();
