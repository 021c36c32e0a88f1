#!/usr/bin/env bash
# Benchmark of a many-site study (not a test): an N-site grid of daily CF
# weather made from the bundled Oak Ridge download (2000-2010, one file a
# year, each site's weather perturbed: temperatures shifted, precipitation
# and shortwave scaled), converted with pindor-met netcdf, then N site chains
# (the bundled deciduous spinup, then its 50-year transient from the
# spinup's restart record) with pindor-batch --chain on the sites' manifest,
# writing the study dataset and keeping the per-run files --keep says.
# The last line is
#   N site chains in S s; F files, B bytes, peak RSS M MB
# with S the wall time of the conversion, the chains and the dataset, F and B
# what the study left (met files, run directories, tables, dataset) and M the
# largest peak resident size of the two programs (GNU time).
#
#   bench/bench_study.sh N [JOBS]         # JOBS: --jobs (default: the CPUs given)
#   SLURM=1 bench/bench_study.sh N TASKS  # the chains as a job array of TASKS tasks
#                                           # on the single-node test cluster
# Environment: BUILD (a build directory with pindor-met and pindor-batch;
# default: build-release, configured and built here), KEEP (--keep, default
# none), WORK (the scratch directory, default a new one under TMPDIR, removed
# at the end unless given).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:?usage: bench_study.sh N [JOBS]}
jobs=${2:-}
keep=${KEEP:-none}
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 1; }

if [ -n "${BUILD:-}" ]; then
  build=$(realpath "$BUILD")
else
  build=$here/build-release
  { cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
    cmake --build "$build" -j 4 --target pindor-met pindor-batch; } >/dev/null
fi
if [ -n "${WORK:-}" ]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/pindor-bench-study.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
cp -r "$here/examples" "$work/examples"
rm -rf "$work/examples/outputs"/*

# The grid (one file a year) and the table of sites, one site per cell.
/usr/bin/python3 - "$here/tests/tools/met/data/oakridge_tn_daymet_2000_2010.csv" "$work" "$n" <<'EOF'
import csv, math, sys
import netCDF4
import numpy as np

raw, work, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(raw) as f:
    lines = f.read().splitlines()
start = next(i for i, l in enumerate(lines) if l.startswith("year,"))
rows = list(csv.DictReader(lines[start:]))
col = lambda name: np.array([float(r[name]) for r in rows])
year, yday = col("year").astype(int), col("yday").astype(int)
dayl, prcp, srad = col("dayl (s)"), col("prcp (mm/day)"), col("srad (W/m^2)")
tmax, tmin, vp = col("tmax (deg c)"), col("tmin (deg c)"), col("vp (Pa)")
side = math.ceil(math.sqrt(n))
lat = 36.0133 + 0.01 * (np.arange(side) - side // 2)
lon = -84.2625 + 0.01 * (np.arange(side) - side // 2)
k = np.arange(side * side).reshape(side, side)
shift = ((k % 21) - 10) * 0.1              # degC
scale = 0.8 + 0.4 * ((k * 7919) % 101) / 100.0
for y in range(year.min(), year.max() + 1):
    days = np.where(year == y)[0]
    ds = netCDF4.Dataset(f"{work}/grid_{y}.nc", "w", format="NETCDF4")
    ds.Conventions = "CF-1.8"
    ds.title = "synthetic grid from the Oak Ridge Daymet download, perturbed per cell"
    ds.createDimension("time", len(days))
    ds.createDimension("lat", side)
    ds.createDimension("lon", side)
    t = ds.createVariable("time", "f8", ("time",))
    t.standard_name, t.units, t.calendar = "time", f"days since {y}-01-01", "noleap"
    t[:] = yday[days] - 1
    for name, sn, units, values in (("lat", "latitude", "degrees_north", lat),
                                    ("lon", "longitude", "degrees_east", lon)):
        v = ds.createVariable(name, "f8", (name,))
        v.standard_name, v.units = sn, units
        v[:] = values
    e = ds.createVariable("orog", "f4", ("lat", "lon"))
    e.standard_name, e.units = "surface_altitude", "m"
    e[:] = 279.0 + 10.0 * shift
    chunks = (len(days), 1, 1)
    def var(name, sn, units, cell, values):
        v = ds.createVariable(name, "f4", ("time", "lat", "lon"), chunksizes=chunks)
        v.standard_name, v.units = sn, units
        if cell:
            v.cell_methods = cell
        v[:] = values
    var("tasmax", "air_temperature", "degC", "time: maximum",
        tmax[days, None, None] + shift[None])
    var("tasmin", "air_temperature", "degC", "time: minimum",
        tmin[days, None, None] + shift[None])
    var("pr", "precipitation_amount", "kg m-2", "time: sum", prcp[days, None, None] * scale[None])
    var("rsds", "surface_downwelling_shortwave_flux_in_air", "W m-2", "time: mean",
        (srad * dayl / 86400.0)[days, None, None] * scale[None])
    var("e", "water_vapor_partial_pressure_in_air", "Pa", "time: mean",
        vp[days, None, None] + 0 * shift[None])
    ds.close()
with open(f"{work}/sites.csv", "w") as f:
    f.write("id,lat,lon\n")
    for i in range(n):
        f.write(f"s{i:05d},{lat[i // side] + 0.001:.4f},{lon[i % side] - 0.001:.4f}\n")
EOF

met=$build/pindor-met
batch=$build/pindor-batch
chain=$work/examples/dbf_oakridge_spinup.ini,$work/examples/dbf_oakridge_transient.ini
start=$(date +%s.%N)
/usr/bin/time -f '%M' -o "$work/met.rss" "$met" netcdf "$work"/grid_*.nc --sites "$work/sites.csv" \
  --out "$work/met" >/dev/null 2>"$work/met.err" || { tail -5 "$work/met.err" >&2; exit 1; }
if [ "${SLURM:-0}" = 1 ]; then
  tasks=${jobs:-4}
  cluster=$work/cluster
  bash "$here/tests/slurm/cluster.sh" start "$cluster" >/dev/null
  trap 'bash "$here/tests/slurm/cluster.sh" stop "$cluster" >/dev/null 2>&1 || true; [ -n "${WORK:-}" ] || rm -rf "$work"' EXIT
  eval "$(bash "$here/tests/slurm/cluster.sh" env "$cluster")"
  "$batch" slurm "$work/met/sites_manifest.csv" --chain "$chain" --tasks "$tasks" \
    --out "$work/study" --submit -- --wait >/dev/null 2>"$work/batch.err" ||
    { tail -5 "$work/batch.err" >&2; exit 1; }
  "$batch" merge "$work/study" 2>>"$work/batch.err" || true
  /usr/bin/time -f '%M' -o "$work/batch.rss" "$batch" dataset "$work/study" -o "$work/study.nc" \
    2>>"$work/batch.err" || { tail -5 "$work/batch.err" >&2; exit 1; }
else
  /usr/bin/time -f '%M' -o "$work/batch.rss" "$batch" "$work/met/sites_manifest.csv" \
    --chain "$chain" ${jobs:+--jobs "$jobs"} --keep "$keep" --dataset "$work/study.nc" \
    --out "$work/study" 2>"$work/batch.err" || { tail -5 "$work/batch.err" >&2; exit 1; }
fi
end=$(date +%s.%N)
grep "^pindor-batch: " "$work/batch.err" | tail -1 >&2 || true
files=$(find "$work/met" "$work/study" "$work/study.nc" -type f | wc -l)
bytes=$(du -cb "$work/met" "$work/study" "$work/study.nc" | tail -n 1 | cut -f1)
rss=$(cat "$work/met.rss" "$work/batch.rss" | sort -n | tail -n 1)
awk -v n="$n" -v s="$(echo "$end - $start" | bc)" -v f="$files" -v b="$bytes" -v m="$rss" \
  'BEGIN { printf "%d site chains in %.1f s; %d files, %d bytes, peak RSS %.0f MB\n", n, s, f, b, m / 1024 }'
