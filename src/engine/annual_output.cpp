// The year-end values of the annual codes, rounded to single precision and
// written as one record of the annual file.
#include "pindor_routines.h"

int annual_output(const control& ctrl, const output_map& map, float* annarr, const file& annout,
                  int simyear) {
  if (!ctrl.doannual)
    return 0;
  for (int i = 0; i < ctrl.nannout; ++i) annarr[i] = static_cast<float>(*map[ctrl.anncodes[i]]);
  return write_output_record(annout, annarr, ctrl.nannout, simyear, 365);
}
