// The working records of a daily loop, shared by the normal run and the
// spinup: the state, the day's fluxes and variables, the output map and
// buffers, and the day counters. The output map points into these records, so
// they stay in one place for the whole run.
#pragma once

#include <cstdio>
#include <memory>

#include "pindor_records.h"

struct loop_records {
  metvar metv{};
  wstate ws{};
  cstate cs{};
  nstate ns{};
  wflux wf{};
  cflux cf{};
  nflux nf{};
  phenvar phen{};
  phenarray phenarr{};
  epvar epv{};
  psn psn_sun{};
  psn psn_shade{};
  struct summary summary {};
  decomp_potentials pot{};
  wflux zero_wflux{};
  cflux zero_cflux{};
  nflux zero_nflux{};
  balance_state balance{};
  output_map map{};
  std::unique_ptr<float[]> dayarr, monavgarr, annavgarr, annarr;

  int ok = 1;               // 1 while the run is sound
  int yday = 0;             // 0-based day of the year
  int metyr = 0;            // 0-based met year
  int metday = 0;           // day in the met arrays
  int month = 0;            // month of the monthly average
  int first_balance = 1;    // 1 until the end of the first day
  double tair_avg = 0.0;    // deg C, mean air temperature of the met record
  double daily_ndep = 0.0;  // kgN m-2 d-1, N deposition of the current year
  double daily_nfix = 0.0;  // kgN m-2 d-1, N fixation
};

// The N supplement of a spinup day: whether allocation adds it, and its weight.
struct n_supplement {
  bool apply = false;
  double weight = 0.0;
};

// Loop setup: output buffers, output map, input checks, zero flux templates,
// air pressure, phenological calendar, mean air temperature, the initial
// state (first day or restart record) and the source and sink totals.
//   simin  in: the run's inputs; ws, cs and ns are copied into r
//   r      out: the ready working records; r.ok is 0 after a failed step
//   Returns r.ok.
int loop_setup(const simin& simin, loop_records& r);

// Year start of a daily loop: the month of the monthly average, the met cycle
// (back to its first year after the last), the "Year" line, the year-to-date
// maximum leaf area and the CO2 of the year.
//   simin          in: the run's controls and CO2 values
//   r              in-out: the working records
//   shown_year     in: the year that the "Year" line names
//   co2_year       in: the index of the year's value in the annual CO2 array
//   announce_reset in: print the met reset message when the screen output is on
void loop_year_start(const simin& simin, loop_records& r, int shown_year, int co2_year,
                     bool announce_reset);

// One simulated day, from precision control to the day's output steps.
//   simin     in: the run's inputs, read in place
//   simout    in: the output files
//   r         in-out: the working records; r.ok becomes 0 at a failed step
//   out_year  in: the year that write-error messages name
//   supply    in: the N supplement of a spinup day
void simulate_day(const simin& simin, const simout& simout, loop_records& r, int out_year,
                  n_supplement supply);

// Run end: after a sound run the restart record when one is written, then the
// phenological calendar is released; after a failure the "ERROR at" lines.
//   ctrl        in: the run's controls
//   r           in-out: the working records
//   simout      out: restart
//   error_year  in: the year that the "ERROR at year" line names
//   Returns 0 after a sound run, 1 after a failure.
int loop_finish(const control& ctrl, loop_records& r, simout& simout, int error_year);

// Prints the message of a failed step and returns 0, the new value of ok.
inline int loop_fail(const char* message) {
  std::printf("%s", message);
  return 0;
}
