// Entry point of pindor-batch.
#include "batch.h"

int main(int argc, char** argv) {
  return pindor_batch::batch_main(argc, argv);
}
