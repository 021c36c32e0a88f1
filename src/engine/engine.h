// The two daily loops of the model: the normal run and the spinup. Each runs
// every process of the day in its fixed order, checks the three mass balances,
// feeds the output files and fills the restart record; the working records
// live inside the loop, so runs in many threads at once share nothing.
//
// A routine that prints takes the run's message sink first (msg) and prints
// its messages there, never on a stream.
#pragma once

#include "pindor_messages.h"
#include "pindor_records.h"

// The normal run: ctrl.simyears years of 365 days on the cycled met record,
// every process of the day in its fixed order, the three balance checks, the
// carbon summary and the output files; the restart record when asked.
//   simin   in: every input record (its initial states copied into the loop's working records)
//   simout  out: restart record; writes through its open output files
int pindor(message_sink& msg, const simin& simin, simout& simout);

// The spinup run: the daily loop of the normal run with its years run in
// blocks tied to the met record (spinup_nblock) until the soil carbon is
// steady. Each cycle of three blocks runs one block with the N supplement
// (while it applies), then two measured blocks whose mean soil carbon gives
// the steady-state test; the spinup stops when a test passes while an earlier
// pass still holds, or, past ctrl.maxspinyears years, at the end of a cycle.
// The N deposition is the site constant and the annual CO2 values are those
// of the year within the block.
//   simin   in: the run's inputs, read in place
//   simout  out: spinup_years, spinup_resid_trend (kgC m-2 yr-1), restart;
//           the output files are written through its streams
int spinup_pindor(message_sink& msg, const simin& simin, simout& simout);

// The spinup run by the method given: the block loop alone (specified, as
// spinup_pindor above), or first the semi-analytic passes, each a run of
// whole met cycles whose mean fluxes set the slow pools to their steady
// state, until the vegetation settles, then the block loop from there with
// the steady state taken as found, so that its next test confirms it (or,
// finding the soil carbon still moving, it goes on as it would). A steady
// state that cannot be solved leaves the block loop to go on from where the
// stand is, as from the start. The years of the passes count as spinup
// years.
//   method  in: specified or semi_analytic
//   simout  out: as above, and spinup_passes, spinup_pass_years, spinup_fallback
int spinup_pindor(message_sink& msg, const simin& simin, simout& simout, spinup_method method);

// The setup of a daily loop alone, tried for a check of the inputs that runs no
// day: what the loop needs (the met record, the annual series, the output
// codes), the air pressure, the phenological calendar and the first day's
// state or the restart record, with the loop's messages when they fail
// (ending with its "ERROR at year" lines).
//   simin  in: the run's inputs
int try_loop_setup(message_sink& msg, const simin& simin);

// Years per spinup block: (100 / metyears) x metyears below 50 met years,
// else metyears. metyears must be at least 1.
int spinup_nblock(int metyears);
