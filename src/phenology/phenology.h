// Phenology: the phenological calendar of the whole met record, the day's
// counters read from it, and the day's growth from the transfer pools,
// litterfall and live-wood turnover.
//
// A routine that prints takes the run's message sink first (msg) and prints
// its messages there, never on a stream.
#pragma once

#include "pindor_messages.h"
#include "pindor_records.h"

// Phenological calendar of the whole met record: the onday and offday of every
// phenological year (a fixed evergreen cycle, the user's days, or the woody or
// non-woody model on the met data) turned into five day-by-day counters of
// growth, leaf-out transfer and litterfall. A southern site (lat < 0) has
// metyears + 1 phenological years, each from day 183 of a calendar year.
//   ctrl     in: metyears
//   epc      in: woody, evergreen, phenology_flag, onday, offday (yearday),
//            transfer_pdays, litfall_pdays (fractions of the growing season)
//   sitec    in: lat (its sign picks the hemisphere)
//   metarr   in: tmax, tmin (deg C), prcp (cm), dayl (s), tavg, tavg_ra (deg C)
//   phenarr  out: the five counters (days), metyears x 365 values each
int prephenology(message_sink& msg, const control& ctrl, const epconst& epc, const siteconst& sitec,
                 const metarr& metarr, phenarray& phenarr);

// Releases the five arrays of the phenological calendar.
//   phenarr  in-out: emptied
int free_phenmem(phenarray& phenarr);

// The day's phenological counters, read from the calendar at the day's index.
// Fails when metday lies outside the calendar.
//   phenarr  in: the calendar (days)
//   phen     out: the five counters of the day (days)
//   metday   day  index of the day in the met arrays
int dayphen(message_sink& msg, const phenarray& phenarr, phenvar& phen, int metday);

// Daily phenological fluxes: transfer growth into displayed tissue, X / r a
// day for evergreen and 2 X / r (falling linearly to 0) for deciduous stands,
// r = remaining transfer days, the whole pool X on the last one; leaf and fine-root litterfall, the
// fixed daily increments for evergreen and a linearly rising amount that drops the whole pools on
// the last litterfall day for deciduous stands; live-wood turnover; the year-to-date maxima of the
// displayed pools.
//   epc   in: woody, evergreen, livewood_cn, deadwood_cn (kgC kgN-1), litter constants
//   phen  in: remdays_transfer, remdays_litfall (days)
//   epv   in-out: litterfall and turnover increments (kgC m-2 d-1), annual maxima (kgC m-2)
//   cs    in: start-of-day carbon pools (kgC m-2)
//   cf    out: transfer, litterfall and turnover carbon fluxes (kgC m-2 d-1)
//   ns    in: start-of-day nitrogen pools (kgN m-2)
//   nf    out: transfer, litterfall, turnover and retranslocation N fluxes (kgN m-2 d-1)
int phenology(message_sink& msg, const epconst& epc, const phenvar& phen, epvar& epv,
              const cstate& cs, cflux& cf, const nstate& ns, nflux& nf);
