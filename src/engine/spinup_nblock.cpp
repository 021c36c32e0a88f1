// Years per spinup block: the largest multiple of the met record not above
// 100 years for records shorter than 50 years, else the met record itself, so
// that every block starts at the same met year.
#include "pindor_routines.h"

int spinup_nblock(int metyears) {
  if (metyears < 50)
    return (100 / metyears) * metyears;
  return metyears;
}
