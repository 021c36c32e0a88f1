// The all-zero flux templates copied over the day's flux records each morning.
#include "engine_internal.h"

int make_zero_flux_struct(wflux& zero_wflux, cflux& zero_cflux, nflux& zero_nflux) {
  zero_wflux = wflux{};
  zero_cflux = cflux{};
  zero_nflux = nflux{};
  return 0;
}
