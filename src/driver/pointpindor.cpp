// Program entry and the life of one run.
#include <cstdio>
#include <memory>
#include <string>

#include "driver.h"
#include "engine.h"
#include "init.h"
#include "met.h"

namespace {

// Every record the driver owns for one run.
struct run_records {
  file init;
  struct point point;
  restartctrl restart;
  climchange scc;
  outputctrl output;
  simin in;
  simout out;
};

// Closes a stream; 1 when buffered output could not be written out.
int close_file(file& f) {
  if (f.ptr == nullptr)
    return 0;
  const int failed = std::fclose(f.ptr) != 0;
  f.ptr = nullptr;
  return failed;
}

// Closes every stream the run still holds, in the order of the run's end:
// restart files, then the binary outputs, then the annual text file. The
// streams held in simout are copies and are closed through their owners.
// An output file whose last buffered records cannot be written is reported,
// so a full disk never passes for a complete run.
int close_all(run_records& r) {
  close_file(r.init);
  close_file(r.point.metf);
  close_file(r.restart.in_restart);
  int status = 0;
  for (file* f : {&r.restart.out_restart, &r.output.dayout, &r.output.monavgout,
                  &r.output.annavgout, &r.output.annout, &r.output.anntext}) {
    const std::string name = f->name;
    if (close_file(*f)) {
      std::printf("Error closing %s: its last records could not be written\n", name.c_str());
      status = 1;
    }
  }
  return status;
}

// Reads the blocks of the initialization file in their fixed order; each
// failure names the reader that failed.
int read_init_blocks(run_records& r) {
  simin& in = r.in;
  if (met_init(r.init, r.point)) {
    std::printf("Error in call to met_init() from pointpindor... Exiting\n");
    return 1;
  }
  if (restart_init(r.init, r.restart)) {
    std::printf("Error in call to restart_init() from pointpindor... Exiting\n");
    return 1;
  }
  if (time_init(r.init, in.ctrl)) {
    std::printf("Error in call to time_init() from pointpindor... Exiting\n");
    return 1;
  }
  if (scc_init(r.init, r.scc)) {
    std::printf("Error in call to scc_init() from pointpindor... Exiting\n");
    return 1;
  }
  if (co2_init(r.init, in.co2, in.ctrl.simyears)) {
    std::printf("Error in call to co2_init() from pointpindor... Exiting\n");
    return 1;
  }
  if (sitec_init(r.init, in.sitec)) {
    std::printf("Error in call to sitec_init() from pointpindor... Exiting\n");
    return 1;
  }
  if (ramp_ndep_init(r.init, in.ndepctrl, in.ctrl.simyears)) {
    std::printf("Error in call to ramp_ndep_init() from pointpindor... Exiting\n");
    return 1;
  }
  if (epc_init(r.init, in.epc)) {
    std::printf("Error in call to epc_init() from pointpindor... Exiting\n");
    return 1;
  }
  if (wstate_init(r.init, in.sitec, in.ws)) {
    std::printf("Error in call to wstate_init() from pointpindor... Exiting\n");
    return 1;
  }
  if (cnstate_init(r.init, in.epc, in.cs, in.cinit, in.ns)) {
    std::printf("Error in call to cstate_init() from pointpindor... Exiting\n");
    return 1;
  }
  if (output_init(r.init, r.output)) {
    std::printf("Error in call to output_init() from pointpindor... Exiting\n");
    return 1;
  }
  if (end_init(r.init)) {
    std::printf("Error in call to end_init() from pointpindor... exiting\n");
    return 1;
  }
  return 0;
}

// Copies the output switches and code lists and the restart flags into ctrl,
// and hands the open output streams to simout.
void complete_control(run_records& r) {
  control& ctrl = r.in.ctrl;
  const outputctrl& output = r.output;
  ctrl.ndayout = output.ndayout;
  ctrl.nannout = output.nannout;
  ctrl.daycodes = output.daycodes.data();
  ctrl.anncodes = output.anncodes.data();
  ctrl.onscreen = output.onscreen;
  ctrl.read_restart = r.restart.read_restart;
  ctrl.write_restart = r.restart.write_restart;
  ctrl.keep_metyr = r.restart.keep_metyr;
  ctrl.dodaily = output.dodaily;
  ctrl.domonavg = output.domonavg;
  ctrl.doannavg = output.doannavg;
  ctrl.doannual = output.doannual;

  if (ctrl.dodaily)
    r.out.dayout = output.dayout;
  if (ctrl.domonavg)
    r.out.monavgout = output.monavgout;
  if (ctrl.doannavg)
    r.out.annavgout = output.annavgout;
  if (ctrl.doannual)
    r.out.annout = output.annout;
  r.out.anntext = output.anntext;
}

// Reads the one record of the input restart file. A file shorter than one
// record would leave the state undefined, and a met year outside the met
// record would index past the met arrays, so both are refused.
int read_restart_record(run_records& r) {
  const file& f = r.restart.in_restart;
  restart_data& rec = r.in.restart;
  if (std::fread(&rec, sizeof rec, 1, f.ptr) != 1) {
    std::printf(
        "Error reading restart record from %s: the file holds less than one %zu-byte record\n",
        f.name.c_str(), sizeof rec);
    return 1;
  }
  const control& ctrl = r.in.ctrl;
  if (ctrl.keep_metyr && (rec.metyr < 0 || rec.metyr > ctrl.metyears)) {
    std::printf("Error in restart record from %s: met year %d is outside 0 to %d\n", f.name.c_str(),
                rec.metyr, ctrl.metyears);
    return 1;
  }
  return 0;
}

int run(run_records& r, int argc, char** argv) {
  simin& in = r.in;
  if (presim_state_init(in.ws, in.cs, in.ns, in.cinit)) {
    std::printf("Error in call to presim_state_init() from pointpindor()\n");
    return 1;
  }
  if (argc != 2) {
    std::printf("usage: <executable name>  <initialization file name>\n");
    return 1;
  }

  r.init.name = argv[1];
  if (file_open(r.init, 'i')) {
    std::printf("Error opening init file, pointpindor\n");
    return 1;
  }
  if (std::fgets(r.point.header, sizeof r.point.header, r.init.ptr) == nullptr) {
    std::printf("Error reading header string: pointpindor\n");
    return 1;
  }
  if (read_init_blocks(r))
    return 1;
  close_file(r.init);

  if (metarr_init(r.point.metf, in.metarr, r.scc, in.ctrl.metyears)) {
    std::printf("Error in call to metarr_init() from pointpindor... Exiting\n");
    return 1;
  }
  close_file(r.point.metf);

  complete_control(r);
  if (in.ctrl.read_restart && read_restart_record(r))
    return 1;

  if (in.ctrl.spinup) {
    if (spinup_pindor(in, r.out)) {
      std::printf("Error in call to pindor()\n");
      return 1;
    }
    std::printf("SPINUP: residual trend  = %.6lf\n", r.out.spinup_resid_trend);
    std::printf("SPINUP: number of years = %d\n", r.out.spinup_years);
  } else if (pindor(in, r.out)) {
    std::printf("Error in call to pindor()\n");
    return 1;
  }
  if (in.ctrl.write_restart) {
    const file& f = r.restart.out_restart;
    if (std::fwrite(&r.out.restart, sizeof r.out.restart, 1, f.ptr) != 1 ||
        std::fflush(f.ptr) != 0) {
      std::printf("Error writing restart record to %s\n", f.name.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int pointpindor(int argc, char** argv) {
  // The records of a run are large; they live on the heap, not the stack.
  auto r = std::make_unique<run_records>();
  const int status = run(*r, argc, argv);
  return close_all(*r) ? 1 : status;
}
