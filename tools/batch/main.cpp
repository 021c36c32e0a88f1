// Entry point of pindor-batch.
#include "batch.h"
#include "pindor_files.h"

int main(int argc, char** argv) {
  return pindor::exit_status_of([&] { return pindor_batch::batch_main(argc, argv); }, stderr);
}
