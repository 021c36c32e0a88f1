// The all-zero flux templates copied over the day's flux records each morning.
#include "pindor_routines.h"

int make_zero_flux_struct(wflux& zero_wflux, cflux& zero_cflux, nflux& zero_nflux) {
  zero_wflux = wflux{};
  zero_cflux = cflux{};
  zero_nflux = nflux{};
  return 0;
}
