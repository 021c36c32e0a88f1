// Release of the phenological calendar at the end of a run.
#include <vector>

#include "phenology.h"

int free_phenmem(phenarray& phenarr) {
  std::vector<int>().swap(phenarr.remdays_curgrowth);
  std::vector<int>().swap(phenarr.remdays_transfer);
  std::vector<int>().swap(phenarr.remdays_litfall);
  std::vector<int>().swap(phenarr.predays_transfer);
  std::vector<int>().swap(phenarr.predays_litfall);
  return 0;
}
