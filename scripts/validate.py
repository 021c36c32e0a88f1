#!/usr/bin/python3
"""Runs the spinup and the 1975-2024 transient run of every bundled example
with the pindor of a build directory and compares them with published
observations: writes docs/validation.md (a table per example: variable, model
value, published range, source, within or outside) and one figure per example
(seasonal cycles of LAI, GPP and ET; annual carbon pools).

usage: validate.py BUILD_DIR [--out DIR]
       validate.py BUILD_DIR --check

The runs are made in a temporary copy of examples/, with the transient runs'
output blocks set to the codes read here (the codes do not change a run);
examples/outputs is not touched. --check regenerates the page in a temporary
directory and compares it with docs/validation.md, naming the first
differing line (the figures are drawn but not compared).
"""

import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

from page_check import page_is_current

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLES = os.path.join(ROOT, "examples")
PAGE = "validation.md"
YEARS = 50            # 1975-2024
FIRST_YEAR = 1975
DAYS = 365
MONTH_START = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]

# Daily and annual codes of the transient runs read here.
DAILY = {"prcp": 0, "canopy_evap": 38, "snow_subl": 40, "soil_evap": 42, "trans": 43,
         "outflow": 44, "lai": 509, "gpp": 623, "npp": 620}
ANNUAL = {"vegc": 636, "litrc": 637, "soilc": 638, "cwdc": 70}

REFERENCES = {
    "CMG11": "Carlyle-Moses, D.E. & Gash, J.H.C. (2011). Rainfall interception loss by forest "
             "canopies. In Levia, D.F., Carlyle-Moses, D. & Tanaka, T. (eds), Forest Hydrology "
             "and Biogeochemistry, Ecological Studies 216, Springer, 407-423.",
    "DEL07": "DeLucia, E.H., Drake, J.E., Thomas, R.B. & Gonzalez-Meler, M. (2007). Forest carbon "
             "use efficiency: is respiration a constant fraction of gross primary production? "
             "Global Change Biology 13, 1157-1167.",
    "FN70": "Fitzpatrick, E.A. & Nix, H.A. (1970). The climatic factor in Australian grassland "
            "ecology. In Moore, R.M. (ed.), Australian Grasslands, Australian National "
            "University Press, Canberra, 3-26.",
    "HAR86": "Harmon, M.E. et al. (1986). Ecology of coarse woody debris in temperate "
             "ecosystems. Advances in Ecological Research 15, 133-302.",
    "HP65": "Helvey, J.D. & Patric, J.H. (1965). Canopy and litter interception of rainfall by "
            "hardwoods of eastern United States. Water Resources Research 1, 193-206.",
    "HUT86": "Hutchison, B.A., Matt, D.R., McMillen, R.T., Gross, L.J., Tajchman, S.J. & Norman, "
             "J.M. (1986). The architecture of a deciduous forest canopy in eastern Tennessee, "
             "U.S.A. Journal of Ecology 74, 635-646.",
    "IPCC06": "IPCC (2006). 2006 IPCC Guidelines for National Greenhouse Gas Inventories, Vol. 4 "
              "Agriculture, Forestry and Other Land Use, ch. 2, Tables 2.2 (litter) and 2.3 "
              "(soil organic carbon). IGES, Hayama.",
    "JJ00": "Jobbágy, E.G. & Jackson, R.B. (2000). The vertical distribution of soil organic "
            "carbon and its relation to climate and vegetation. Ecological Applications 10, "
            "423-436.",
    "JVH89": "Johnson, D.W. & Van Hook, R.I. (eds) (1989). Analysis of Biogeochemical Cycling "
             "Processes in Walker Branch Watershed. Springer-Verlag, New York.",
    "LUY07": "Luyssaert, S. et al. (2007). CO2 balance of boreal, temperate, and tropical forests "
             "derived from a global database. Global Change Biology 13, 2509-2537.",
    "NOR05": "Norby, R.J. et al. (2005). Forest response to elevated CO2 is conserved across a "
             "broad range of productivity. Proceedings of the National Academy of Sciences USA "
             "102, 18052-18056.",
    "STO06": "Stoy, P.C., Katul, G.G., Siqueira, M.B.S., Juang, J.-Y., Novick, K.A., Uebelherr, "
             "J.M. & Oren, R. (2006). An evaluation of models for partitioning eddy "
             "covariance-measured net ecosystem exchange into photosynthesis and respiration. "
             "Agricultural and Forest Meteorology 141, 2-18.",
    "SD74": "Swank, W.T. & Douglass, J.E. (1974). Streamflow greatly reduced by converting "
            "deciduous hardwood stands to pine. Science 185, 857-859.",
    "VOS94": "Vose, J.M., Dougherty, P.M., Long, J.N., Smith, F.W., Gholz, H.L. & Curran, P.J. "
             "(1994). Factors influencing the amount and distribution of leaf area of pine "
             "stands. Ecological Bulletins 43, 102-114.",
    "WB00": "Wilson, K.B. & Baldocchi, D.D. (2000). Seasonal and interannual variability of "
            "energy fluxes over a broadleaved temperate deciduous forest in North America. "
            "Agricultural and Forest Meteorology 100, 1-18.",
    "WIL01": "Wilson, K.B., Hanson, P.J., Mulholland, P.J., Baldocchi, D.D. & Wullschleger, S.D. "
             "(2001). A comparison of methods for determining forest evapotranspiration and its "
             "components across scales: sap-flow, soil water budget, eddy covariance and "
             "catchment water balance. Agricultural and Forest Meteorology 106, 153-168.",
    "WL75": "Whittaker, R.H. & Likens, G.E. (1975). The biosphere and man. In Lieth, H. & "
            "Whittaker, R.H. (eds), Primary Productivity of the Biosphere, Ecological Studies "
            "14, Springer, New York, 305-328.",
    "ZDW01": "Zhang, L., Dawes, W.R. & Walker, G.R. (2001). Response of mean annual "
             "evapotranspiration to vegetation changes at catchment scale. Water Resources "
             "Research 37, 701-708.",
    "NOR10": "Norby, R.J., Warren, J.M., Iversen, C.M., Medlyn, B.E. & McMurtrie, R.E. (2010). "
             "CO2 enhancement of forest productivity constrained by limited nitrogen "
             "availability. Proceedings of the National Academy of Sciences USA 107, "
             "19368-19373.",
    "MCC10": "McCarthy, H.R. et al. (2010). Re-assessment of plant carbon dynamics at the Duke "
             "free-air CO2 enrichment site: interactions of atmospheric [CO2] with nitrogen and "
             "water availability over stand development. New Phytologist 185, 514-528.",
    "LIN86": "Lindberg, S.E., Lovett, G.M., Richter, D.D. & Johnson, D.W. (1986). Atmospheric "
             "deposition and canopy interactions of major ions in a forest. Science 231, "
             "141-145.",
    "CLE99": "Cleveland, C.C. et al. (1999). Global patterns of terrestrial biological nitrogen "
             "(N2) fixation in natural ecosystems. Global Biogeochemical Cycles 13, 623-645.",
    "GAL04": "Galloway, J.N. et al. (2004). Nitrogen cycles: past, present, and future. "
             "Biogeochemistry 70, 153-226.",
    "BRO56": "Brougham, R.W. (1956). Effect of intensity of defoliation on regrowth of pasture. "
             "Australian Journal of Agricultural Research 7, 377-387.",
}


# --- the runs ---------------------------------------------------------------

def set_output_blocks(text, prefix):
    """The init text with its OUTPUT_CONTROL flags set for a daily and an
    annual file and its code blocks replaced by the codes read here."""
    lines = text.split("\n")
    k = next(i for i, l in enumerate(lines) if l.split()[:1] == ["OUTPUT_CONTROL"])
    flags = [prefix, "1", "0", "0", "1", "0"]  # prefix, daily, monthly, annual avg, annual, screen
    for j, value in enumerate(flags):
        rest = lines[k + 1 + j].split(None, 1)
        lines[k + 1 + j] = value + "   " + (rest[1] if len(rest) > 1 else "")
    d = next(i for i, l in enumerate(lines) if l.split()[:1] == ["DAILY_OUTPUT"])
    blocks = ["DAILY_OUTPUT", str(len(DAILY))] + [f"{c}   {n}" for n, c in DAILY.items()]
    blocks += ["", "ANNUAL_OUTPUT", str(len(ANNUAL))] + [f"{c}   {n}" for n, c in ANNUAL.items()]
    blocks += ["", "END_INIT", ""]
    return "\n".join(lines[:d] + blocks)


def run_pindor(pindor, ini, cwd, settings=()):
    args = [pindor, ini]
    for s in settings:
        args += ["--set", s]
    p = subprocess.run(args, cwd=cwd, capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit(f"validate: {ini} failed with status {p.returncode}:\n{p.stdout}{p.stderr}")
    return p.stdout


def read_floats(path, shape):
    data = np.fromfile(path, dtype="<f4")
    if data.size != math.prod(shape):
        sys.exit(f"validate: {path} holds {data.size} values, expected {math.prod(shape)}")
    return data.reshape(shape).astype(np.float64)


def run_chain(pindor, work, name):
    """Spinup and transient run of one example; the daily and annual outputs
    of the transient run and the spinup's two result lines."""
    spin_out = run_pindor(pindor, f"{name}_spinup.ini", work)
    spin = {}
    for line in spin_out.splitlines():
        if line.startswith("SPINUP: residual trend"):
            spin["trend"] = float(line.split("=")[1])
        elif line.startswith("SPINUP: number of years"):
            spin["years"] = int(line.split("=")[1])
    ini = os.path.join(work, f"{name}_transient.ini")
    prefix = f"outputs/{name}_validation"
    with open(ini) as f:
        text = set_output_blocks(f.read(), prefix)
    with open(ini, "w") as f:
        f.write(text)
    run_pindor(pindor, f"{name}_transient.ini", work)
    day = read_floats(os.path.join(work, prefix + ".dayout"), (YEARS, DAYS, len(DAILY)))
    ann = read_floats(os.path.join(work, prefix + ".annout"), (YEARS, len(ANNUAL)))
    return ({n: day[:, :, i] for i, n in enumerate(DAILY)},
            {n: ann[:, i] for i, n in enumerate(ANNUAL)}, spin)


# --- the CO2 enrichment experiments --------------------------------------------

# The free-air CO2 enrichment experiments the forests are compared with: the
# transient run from the spinup's restart record over the experiment's years
# (first to last), with the Mauna Loa CO2 (ambient) against the enriched CO2
# from the first enriched year on (a fixed ppm, or ambient + added ppm).
FACE = {
    "dbf_oakridge": {"first": 1978, "last": 2009, "start": 1998, "ppm": 550.0, "added": None},
    "enf_oakridge": {"first": 1978, "last": 2004, "start": 1997, "ppm": None, "added": 200.0},
}


def face_runs(pindor, work, name, settings=()):
    """Annual NPP (gC m-2 yr-1) of the ambient and the enriched run of the
    experiment of name, by year; the spinup's restart record must exist."""
    f = FACE[name]
    co2 = {}
    with open(os.path.join(EXAMPLES, "co2", "co2_1975_2024.txt")) as src:
        for line in src:
            if line.split():
                co2[int(line.split()[0])] = float(line.split()[1])
    npp = {}
    years = list(range(f["first"], f["last"] + 1))
    for case in ("ambient", "enriched"):
        series = os.path.join("co2", f"{name}_face_{case}.txt")
        with open(os.path.join(work, series), "w") as out:
            for y in years:
                v = co2[y]
                if case == "enriched" and y >= f["start"]:
                    v = f["ppm"] if f["ppm"] is not None else co2[y] + f["added"]
                out.write(f"{y} {v}\n")
        prefix = f"outputs/{name}_face_{case}"
        args = [f"co2.file={series}", f"time.simstartyear={f['first']}",
                f"time.simyears={len(years)}", f"output.prefix={prefix}",
                "output.dodaily=1", "output.daily_codes=620"] + list(settings)
        run_pindor(pindor, f"{name}_transient.ini", work, args)
        d = read_floats(os.path.join(work, prefix + ".dayout"), (len(years), DAYS))
        npp[case] = {y: 1000.0 * math.fsum(d[k].tolist()) for k, y in enumerate(years)}
    return npp


def face_response(npp, first, last):
    """NPP of the enriched run over the years first-last, in per cent of the
    ambient run's."""
    e = math.fsum(npp["enriched"][y] for y in range(first, last + 1))
    a = math.fsum(npp["ambient"][y] for y in range(first, last + 1))
    return 100.0 * (e / a - 1.0)


def face_measures(name, npp):
    f = FACE[name]
    m = {"face_years": {y: face_response(npp, y, y) for y in range(f["start"], f["last"] + 1)},
         "face_all": face_response(npp, f["start"], f["last"]),
         "face_npp": math.fsum(npp["ambient"].values()) / len(npp["ambient"])}
    if name == "dbf_oakridge":
        m["face_early"] = face_response(npp, 1998, 2002)
        m["face_0103"] = face_response(npp, 2001, 2003)
        m["face_2008"] = face_response(npp, 2008, 2008)
    return m


# The nitrogen budget and the parameters that set the forests' N limitation,
# as tried against the experiments: (what, settings, sources).
N_TRIALS = [
    ("the bundled values: deposition 0.8, fixation 0.4", [], []),
    ("deposition 1.0 (Walker Branch, wet and dry), free-living fixation 0.2",
     ["site.ndep=0.0010", "site.nfix=0.0002"], ["LIN86", "CLE99"]),
    ("deposition 1.0, fixation 0.8", ["site.ndep=0.0010", "site.nfix=0.0008"],
     ["LIN86", "CLE99"]),
    ("deposition 1.2, fixation 1.5", ["site.ndep=0.0012", "site.nfix=0.0015"],
     ["LIN86", "CLE99"]),
    ("the upper ends of the plausible ranges: deposition 5, fixation 2",
     ["site.ndep=0.005", "site.nfix=0.002"], ["GAL04", "CLE99"]),
    ("leaf C:N at the low end of its range (DBF 20, ENF 35)", ["LEAF_CN"], []),
    ("leaf-litter C:N 70 (less N resorbed)", ["epc.leaflitr_cn=70"], []),
    ("fine-root C:N 60", ["epc.froot_cn=60"], []),
]
LEAF_CN = {"dbf_oakridge": "epc.leaf_cn=20", "enf_oakridge": "epc.leaf_cn=35"}


def n_budget_trials(pindor, work):
    """For each forest and each trial: the mean ambient NPP over the
    experiment's years and the responses the page's rows judge."""
    found = {}
    for name in FACE:
        for what, settings, refs in N_TRIALS:
            settings = [LEAF_CN[name] if v == "LEAF_CN" else v for v in settings]
            run_pindor(pindor, f"{name}_spinup.ini", work, settings)
            found[(name, what)] = face_measures(name, face_runs(pindor, work, name, settings))
    return found


# --- the measures -------------------------------------------------------------

def total(a):
    return math.fsum(np.ravel(a).tolist())


def mean(a):
    return total(a) / np.size(a)


def measures(d, a, metyears):
    """Means over 1975-2024 of the transient run. Water fractions are of the
    precipitation of all 50 years; GPP and NPP in gC m-2 yr-1; pools the
    mean of the 50 year ends in kgC m-2."""
    p = total(d["prcp"])
    et = total(d["canopy_evap"]) + total(d["snow_subl"]) + total(d["soil_evap"]) + total(d["trans"])
    m = {
        "prcp": p / YEARS,
        "et": et / p,
        "outflow": total(d["outflow"]) / p,
        "interception": total(d["canopy_evap"]) / p,
        "lai": mean(d["lai"].max(axis=1)),
        "gpp": 1000.0 * total(d["gpp"]) / YEARS,
        "npp": 1000.0 * total(d["npp"]) / YEARS,
        "vegc": mean(a["vegc"]),
        "litrc": mean(a["litrc"]),
        "cwdc": mean(a["cwdc"]),
        "soilc": mean(a["soilc"]),
    }
    m["cue"] = m["npp"] / m["gpp"]
    # The year-to-year spread of the water fractions: the standard deviation
    # of the annual fractions.
    annual_p = d["prcp"].sum(axis=1)
    annual_et = (d["canopy_evap"] + d["snow_subl"] + d["soil_evap"] + d["trans"]).sum(axis=1)
    m["et_sd"] = float(np.std(annual_et / annual_p))
    m["outflow_sd"] = float(np.std(d["outflow"].sum(axis=1) / annual_p))
    # Leafy days of each year: the first and the last day with leaves.
    leafy = d["lai"] > 0.0
    m["leaf_on"] = mean(np.array([np.argmax(row) for row in leafy]) + 1)
    m["leaf_off"] = mean(np.array([DAYS - np.argmax(row[::-1]) for row in leafy]))
    m["least_lai"] = float(d["lai"].min())
    gpp_month = [1000.0 * total(d["gpp"][:, s:e]) / YEARS
                 for s, e in zip(MONTH_START[:-1], MONTH_START[1:])]
    m["gpp_month"] = gpp_month
    m["peak_month"] = int(np.argmax(gpp_month))
    m["low_month"] = int(np.argmin(gpp_month))
    # NPP of the last whole met cycles against the first: both windows hold
    # every met year equally often, so the difference is that of CO2 (and of
    # the slow pools).
    n = metyears * max(1, 10 // metyears)
    first = total(d["npp"][:n])
    last = total(d["npp"][-n:])
    m["co2_npp"] = 100.0 * (last / first - 1.0)
    m["co2_window"] = n
    return m


# --- what the examples are compared with ---------------------------------------

def fraction(v):
    return f"{v:.2f}"


def whole(v):
    return f"{v:,.0f}"


def one(v):
    return f"{v:.1f}"


def percent(v):
    return f"{v:+.1f}"


def day_month(doy):
    """Day of year (1-365) as 'd Mon'."""
    d = int(round(doy))
    for k in range(12):
        if d <= MONTH_START[k + 1]:
            return f"{d - MONTH_START[k]} {MONTHS[k]}"
    return f"{d} ?"


# One row: label, measure, (low, high) or None for information only, the
# published range as written, the source text, the reference keys, format.
# A range given as ("spread", observed, measure): the observed value +- the
# year-to-year spread (standard deviation) of the model's annual values in
# measure, the spread the site's years of weather give.
SPREAD = ("range used: +- the year-to-year spread of the model's annual fraction (its standard "
          "deviation over 1975-2024)")
SOIL = ("range used: half to one and a half times the biome mean, the top metre being the "
        "depth of the model's soil (site.soil_depth 1 m)")

ENF_ROWS = [
    ("ET / precipitation", "et", ("spread", 0.55, "et_sd"), None,
     "Walker Branch watershed at Oak Ridge: streamflow 0.56 of precipitation under hardwoods, "
     "ET 0.44 (Johnson & Van Hook 1989; Wilson et al. 2001); converting hardwoods to pine cut "
     "streamflow by about a fifth (Swank & Douglass 1974): ET 0.55 under pine; " + SPREAD,
     ["JVH89", "WIL01", "SD74"], fraction),
    ("outflow / precipitation", "outflow", ("spread", 0.45, "outflow_sd"), None,
     "the same sources: streamflow 0.56 under hardwoods, a fifth less (0.45) under pine; " +
     SPREAD, ["JVH89", "SD74"], fraction),
    ("interception loss / precipitation", "interception", (0.12, 0.21), "0.12-0.21",
     "pine and other conifer stands (Carlyle-Moses & Gash 2011)", ["CMG11"], fraction),
    ("maximum projected LAI (m2 m-2)", "lai", (2.0, 5.0), "2-5",
     "projected LAI of southern pine stands (Vose et al. 1994)", ["VOS94"], one),
    ("GPP (gC m-2 yr-1)", "gpp", (1320.0, 2200.0), "1,320-2,200",
     "temperate humid evergreen forests 1,762 (Luyssaert et al. 2007); range used: +-25 %",
     ["LUY07"], whole),
    ("NPP (gC m-2 yr-1)", "npp", (300.0, 1250.0), "300-1,250",
     "temperate evergreen forests 600-2,500 g dry matter m-2 yr-1, half of it carbon "
     "(Whittaker & Likens 1975)", ["WL75"], whole),
    ("litter and coarse woody debris carbon (kgC m-2)", "litrc", (1.15, 6.1), "1.15-6.1",
     "forest floor of warm temperate moist needleleaf forests 6-42 tC ha-1 (IPCC 2006, Table "
     "2.2) plus coarse woody debris of eastern forests 11-38 Mg ha-1 dry matter (Harmon et al. "
     "1986)", ["IPCC06", "HAR86"], one),
    ("soil carbon (kgC m-2)", "soilc", (7.25, 21.75), "7.3-21.8",
     "temperate evergreen forests, top metre, mean 14.5 (Jobbágy & Jackson 2000); " + SOIL,
     ["JJ00"], one),
    ("month of highest GPP", "peak_month", (4, 7), "May-Aug",
     "loblolly pine: photosynthesis all year, highest in summer (Stoy et al. 2006)", ["STO06"],
     lambda k: MONTHS[k]),
    ("least projected LAI of any day", "least_lai", (1.0, 100.0), "above 1 (evergreen)",
     "an evergreen canopy keeps its needles through the winter", [], one),
    ("NPP response to ambient + 200 ppm CO2, 1997-2004 (%)", "face_all", (22.0, 30.0),
     "+22 to +30", "Duke free-air CO2 enrichment of a loblolly pine stand, 1996-2004: the NPP "
     "enhancement of its plots and years (McCarthy et al. 2010)", ["MCC10"], percent),
]

DBF_ROWS = [
    ("ET / precipitation", "et", ("spread", 0.44, "et_sd"), None,
     "Walker Branch: ET 0.44 of precipitation, its complement to the streamflow (Johnson & Van "
     "Hook 1989; Wilson et al. 2001); " + SPREAD, ["JVH89", "WIL01"], fraction),
    ("outflow / precipitation", "outflow", ("spread", 0.56, "outflow_sd"), None,
     "Walker Branch streamflow 0.56 of precipitation (Johnson & Van Hook 1989); " + SPREAD,
     ["JVH89"], fraction),
    ("interception loss / precipitation", "interception", (0.10, 0.35), "0.10-0.35",
     "forests 0.10-0.35 (Carlyle-Moses & Gash 2011); eastern hardwoods about 0.10-0.13 of "
     "the year's rain (Helvey & Patric 1965)", ["CMG11", "HP65"], fraction),
    ("maximum projected LAI (m2 m-2)", "lai", (4.5, 7.0), "4.5-7",
     "Walker Branch about 5-6 at full leaf (Hutchison et al. 1986; Wilson & Baldocchi 2000)",
     ["HUT86", "WB00"], one),
    ("GPP (gC m-2 yr-1)", "gpp", (1030.0, 1720.0), "1,030-1,720",
     "temperate humid deciduous forests 1,375 (Luyssaert et al. 2007); range used: +-25 %",
     ["LUY07"], whole),
    ("NPP (gC m-2 yr-1)", "npp", (380.0, 790.0), "380-790",
     "the stands of Walker Branch (Johnson & Van Hook 1989)", ["JVH89"], whole),
    ("litter and coarse woody debris carbon (kgC m-2)", "litrc", (0.75, 5.0), "0.75-5.0",
     "forest floor of warm temperate moist broadleaf forests 2-31 tC ha-1 (IPCC 2006, Table "
     "2.2) plus coarse woody debris of eastern deciduous forests 11-38 Mg ha-1 dry matter "
     "(Harmon et al. 1986)", ["IPCC06", "HAR86"], one),
    ("soil carbon (kgC m-2)", "soilc", (8.7, 26.1), "8.7-26.1",
     "temperate deciduous forests, top metre, mean 17.4 (Jobbágy & Jackson 2000); " + SOIL,
     ["JJ00"], one),
    ("first day in leaf", "leaf_on", (91.0, 130.0), "1 Apr-10 May",
     "Walker Branch: leaves unfold in April (Wilson & Baldocchi 2000)", ["WB00"], day_month),
    ("last day in leaf", "leaf_off", (288.0, 334.0), "15 Oct-30 Nov",
     "Walker Branch: leaves fall in late October and November (Wilson & Baldocchi 2000)",
     ["WB00"], day_month),
    ("NPP response to 550 ppm CO2, 1998-2002 (%)", "face_early", (19.0, 27.0), "+19 to +27",
     "four forest free-air CO2 enrichment experiments at about 550 ppm, their first years: "
     "median +23 +-2 % (Norby et al. 2005); range used: +-2 standard errors", ["NOR05"],
     percent),
    ("NPP response to 550 ppm CO2, 2001-2003 (%)", "face_0103", (12.0, 36.0), "+12 to +36",
     "the sweetgum stand at Oak Ridge: +24 % in 2001-2003 (Norby et al. 2010); no uncertainty "
     "stated, range used: half to one and a half times it", ["NOR10"], percent),
    ("NPP response to 550 ppm CO2, 2008 (%)", "face_2008", (4.5, 13.5), "+4.5 to +13.5",
     "the same stand as its N limitation grew: +9 % in 2008 (Norby et al. 2010); range used: "
     "half to one and a half times it", ["NOR10"], percent),
]

GRASS_ROWS = [
    ("ET / precipitation", "et", ("spread", 0.76, "et_sd"), None,
     "grassland catchments at the site's 643 mm: 0.76 on the curve of Zhang et al. (2001); " +
     SPREAD, ["ZDW01"], fraction),
    ("outflow / precipitation", "outflow", ("spread", 0.24, "outflow_sd"), None,
     "the complement of the same curve; " + SPREAD, ["ZDW01"], fraction),
    ("interception loss / precipitation", "interception", None, "-",
     "no published range for pasture found; shown for information", [], fraction),
    ("maximum projected LAI (m2 m-2)", "lai", None, "about 5 ungrazed",
     "a ryegrass-clover sward intercepts 95 % of the light at an LAI of about 5 "
     "(Brougham 1956); grazing keeps pastures lower; for information", ["BRO56"], one),
    ("GPP (gC m-2 yr-1)", "gpp", None, "-", "no published range for these pastures found; "
     "shown for information", [], whole),
    ("NPP (gC m-2 yr-1)", "npp", (100.0, 750.0), "100-750",
     "temperate grasslands 200-1,500 g dry matter m-2 yr-1, half of it carbon "
     "(Whittaker & Likens 1975)", ["WL75"], whole),
    ("vegetation carbon (kgC m-2)", "vegc", (0.1, 2.5), "0.1-2.5",
     "temperate grasslands 0.2-5 kg dry matter m-2, mean 1.6 (Whittaker & Likens 1975)",
     ["WL75"], one),
    ("litter carbon (kgC m-2)", "litrc", None, "-",
     "no published range for these pastures found; shown for information", [], one),
    ("soil carbon (kgC m-2)", "soilc", (5.85, 17.55), "5.9-17.6",
     "temperate grasslands, top metre, mean 11.7 (Jobbágy & Jackson 2000); " + SOIL,
     ["JJ00"], one),
    ("month of highest GPP", "peak_month", (8, 10), "Sep-Nov",
     "pastures of south-western Victoria grow most in spring (Fitzpatrick & Nix 1970)",
     ["FN70"], lambda k: MONTHS[k]),
]

EXAMPLE_SETS = [
    {"name": "enf_oakridge", "metyears": 11, "rows": ENF_ROWS,
     "title": "Evergreen needleleaf forest at Oak Ridge, Tennessee (`enf_oakridge`)",
     "what": "A southern pine stand (loblolly-shortleaf pine) on the cherty silt loams of "
             "the Walker Branch watershed, on the Daymet weather of 2000-2010."},
    {"name": "dbf_oakridge", "metyears": 11, "rows": DBF_ROWS,
     "title": "Deciduous broadleaf forest at Oak Ridge, Tennessee (`dbf_oakridge`)",
     "what": "The oak-hickory and yellow-poplar forest of the Walker Branch watershed, its "
             "leaf-on and leaf-off days modelled from the weather."},
    {"name": "c3grass_hamilton", "metyears": 5, "rows": GRASS_ROWS,
     "title": "C3 pasture grass at Hamilton, Victoria (`c3grass_hamilton`)",
     "what": "A perennial ryegrass-like pasture on the basalt plains of south-western "
             "Victoria, kept green all year (evergreen leaf habit), on the SILO weather of "
             "2020-2024."},
]

GRASS_NOTE = (
    "What the model cannot do here: its weather-driven onset for grasses sums soil "
    "temperature from the start of the phenological year, which in the southern hemisphere "
    "is the start of July; at Hamilton's mean temperature of 13.4 deg C the sum is reached in "
    "mid-October, and the season it gives runs from October to early February, with no "
    "leaves from March to September. A season from the autumn break in March to the "
    "following spring cannot be written with fixed days either, as it would cross the start "
    "of the phenological year. The example therefore keeps the pasture green all year "
    "(evergreen leaf habit): its GPP follows the weather, highest in spring, low in the dry "
    "late summer and in winter, but it keeps growing through the summer at about 70 % of "
    "the spring rate, where the pastures there go brown, and its ungrazed sward uses more "
    "water than grassland catchments of this rainfall.")


def judge(row, m):
    label, key, bounds, published, source, refs, fmt = row
    value = m[key]
    if bounds is not None and bounds[0] == "spread":
        observed, spread = bounds[1], m[bounds[2]]
        bounds = (observed - spread, observed + spread)
        published = f"{fmt(observed)} +- {fmt(spread)}"
    if bounds is None:
        verdict = "for information"
    else:
        verdict = "within" if bounds[0] <= value <= bounds[1] else "**outside**"
    return f"| {label} | {fmt(value)} | {published} | {source} | {verdict} |"


# --- the page and the figures -------------------------------------------------

FACE_TEXT = {
    "dbf_oakridge": "The CO2 enrichment experiment: the sweetgum stand of the Oak Ridge free-air "
                    "CO2 enrichment experiment grew at about 550 ppm from 1998 to 2009 (Norby "
                    "et al. 2010). Here the transient run from the spinup's restart record over "
                    "1978-2009 with the Mauna Loa CO2 is compared with the same run at 550 ppm "
                    "from 1998 on",
    "enf_oakridge": "The CO2 enrichment experiment: the loblolly pine stand of the Duke free-air "
                    "CO2 enrichment experiment grew at ambient + 200 ppm from August 1996 "
                    "(McCarthy et al. 2010). Here the transient run from the spinup's restart "
                    "record over 1978-2004 with the Mauna Loa CO2 is compared with the same run "
                    "at ambient + 200 ppm from 1997 on",
}


CALENDAR_TEXT = (
    "Calendar years and weather years: the transient runs cycle the met years of their file "
    "(the forests' 2000-2010, the pasture's 2020-2024) from the met year kept in the spinup's "
    "restart record (`restart.keep_metyr` 1), which is the file's first, as every spinup here "
    "runs whole cycles of it. So 1975 is driven by the weather of 2000, and calendar 2007 by "
    "that of 2010; the weather of 2007, a drought year at Oak Ridge, drives 1982, 1993, 2004 "
    "and 2015. The values of the annual CO2 file are taken in file order from "
    "`time.simstartyear`, one per simulated year, whatever the years the file names (a run "
    "warns when they differ). The means above hold every met year equally often, so this "
    "does not move them; a comparison with the measurements of one year must align the "
    "years: where the met record covers the run, start the run at the file's first year "
    "(`time.simstartyear` 2000 here) from a restart record with `restart.keep_metyr` 0, so "
    "that calendar year and met year are the same, and give the CO2 file's pairs from that "
    "year.")


def face_paragraph(name, m):
    years = ", ".join(f"{y} {v:+.1f}" for y, v in m["face_years"].items())
    return (f"{FACE_TEXT[name]}. NPP response by year (%): {years}; over all enriched years "
            f"{m['face_all']:+.1f} %.")


def trial_table(results, trials):
    """The N-budget trials: a table per forest and what follows from them."""
    out = ["## The nitrogen budget of the forests and their CO2 response", "",
           "Both forests lose their response to CO2 within a few years: the enriched stand "
           "takes up the soil's mineral N faster, and its supply is the N deposition and "
           "fixation, which the ambient stand takes up as well. The N inputs of the examples "
           "and the parameters that set the stands' N limitation were varied within their "
           "plausible ranges (units gN m-2 yr-1; deposition 0-5, Galloway et al. 2004; "
           "free-living fixation 0-2, Cleveland et al. 1999; Walker Branch received about 1 of "
           "wet and dry deposition, Lindberg et al. 1986), each run as the whole chain (spinup "
           "and experiment). NPP is the ambient run's mean over the experiment's years, judged "
           "by the page's NPP row.", ""]
    rows_of = {ex["name"]: ex["rows"] for ex in EXAMPLE_SETS}
    adopted = []
    for name in FACE:
        face_rows = [r for r in rows_of[name] if r[1].startswith("face_")]
        npp_row = next(r for r in rows_of[name] if r[1] == "npp")
        out += [f"`{name}`:", "",
                "| Values tried | " + " | ".join(r[0].replace("NPP response to ", "")
                                                 for r in face_rows) +
                " | NPP (gC m-2 yr-1) | Sources |",
                "|---|" + "---|" * len(face_rows) + "---|---|"]
        for what, _, refs in N_TRIALS:
            m = trials[(name, what)]
            within = [r[2][0] <= m[r[1]] <= r[2][1] for r in face_rows]
            npp_ok = npp_row[2][0] <= m["face_npp"] <= npp_row[2][1]
            cells = [f"{m[r[1]]:+.1f}" + ("" if ok else " (outside)")
                     for r, ok in zip(face_rows, within)]
            out.append(f"| {what} | " + " | ".join(cells) + f" | {m['face_npp']:,.0f}" +
                       ("" if npp_ok else " (outside)") + " | " +
                       "; ".join(REFERENCES[k].split(" (")[0].split(",")[0] + " " +
                                 REFERENCES[k].split("(")[1][:4] for k in refs) + " |")
            if all(within) and npp_ok and refs:
                adopted.append((name, what))
        out.append("")
    if adopted:
        out += ["Values that bring the response into its published range without pushing NPP "
                "out: " + "; ".join(f"{n}: {w}" for n, w in adopted) + ".", ""]
    else:
        out += ["None of the values tried brings the response into its published range while "
                "NPP stays within its own: within the measured N inputs of the site the "
                "response is that of the bundled values; only N inputs far beyond them (the "
                "upper ends of the ranges, five times the measured deposition) keep a response, "
                "and then one above the published that does not decline; a lower leaf C:N "
                "raises NPP, not its response. The examples keep their values: the model's N "
                "limitation takes hold faster than the stands' did, and the rows above say so.",
                ""]
    return out


def page(results, trials):
    out = ["# Validation of the bundled examples", "",
           "<!-- Generated by scripts/validate.py from the runs of the bundled examples: do "
           "not edit; regenerate with /usr/bin/python3 scripts/validate.py build -->", "",
           "Each example is spun up to a steady state of soil carbon at the CO2 of 1975 "
           "(`*_spinup.ini`) and then run 1975-2024 with the annual CO2 of Mauna Loa from the "
           "spinup's restart record (`*_transient.ini`), cycling its met years. The model "
           "values are means over 1975-2024: water fractions of the 50 years' precipitation "
           "(ET is the evaporation of intercepted water, bare-soil evaporation, snow "
           "sublimation and transpiration; outflow is drainage and runoff), GPP and NPP per "
           "year, carbon pools at the year ends. Ranges are the published ones where the "
           "source gives a range; where it gives one value, the range used and how its "
           "tolerance was chosen are said in the source column, and every row can fail. "
           "Sources are listed in full at the end.", "",
           CALENDAR_TEXT, ""]
    for ex, (m, spin) in zip(EXAMPLE_SETS, results):
        out += [f"## {ex['title']}", "", ex["what"], "",
                f"Spinup: {spin['years']} years, residual trend {spin['trend']:.6f} kgC m-2 "
                f"yr-1. Mean precipitation 1975-2024: {m['prcp']:,.0f} mm yr-1.", "",
                "| Variable | Model | Published range | Source | |",
                "|---|---|---|---|---|"]
        out += [judge(row, m) for row in ex["rows"]]
        out += ["", "Monthly GPP (gC m-2), mean of 1975-2024: " +
                ", ".join(f"{MONTHS[k]} {g:.0f}" for k, g in enumerate(m["gpp_month"])) + ".", "",
                f"Response to the CO2 rise (for information): NPP of the last {m['co2_window']} "
                f"years is {m['co2_npp']:+.1f} % of the first {m['co2_window']} (both hold "
                "every met year equally often). CO2 rose from 331 to 424 ppm; free-air "
                "enrichment of forests by about 180 ppm raised NPP by 23 % (Norby et al. 2005).",
                ""]
        if ex["name"] in FACE:
            out += [face_paragraph(ex["name"], m), ""]
        if ex["name"] == "c3grass_hamilton":
            out += [GRASS_NOTE, ""]
        out += [f"![Seasonal cycles and carbon pools of {ex['name']}]"
                f"(validation_{ex['name']}.png)", ""]
    out += trial_table(results, trials)
    out += ["## Sources", ""]
    used = sorted({r for ex in EXAMPLE_SETS for row in ex["rows"] for r in row[5]} |
                  {"NOR05", "NOR10", "MCC10", "LIN86", "CLE99", "GAL04"},
                  key=lambda k: REFERENCES[k])
    out += [f"- {REFERENCES[k]}" for k in used]
    out.append("")
    return "\n".join(out)


def figure(path, ex, d, a):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    doy = np.arange(1, DAYS + 1)
    et = d["canopy_evap"] + d["snow_subl"] + d["soil_evap"] + d["trans"]
    fig, ax = plt.subplots(2, 2, figsize=(10, 7))
    for axis, series, label in [(ax[0, 0], d["lai"], "projected LAI (m2 m-2)"),
                                (ax[0, 1], d["gpp"] * 1000.0, "GPP (gC m-2 d-1)"),
                                (ax[1, 0], et, "ET (mm d-1)")]:
        axis.fill_between(doy, np.percentile(series, 10, axis=0),
                          np.percentile(series, 90, axis=0), color="0.85",
                          label="10th-90th percentile of 1975-2024")
        axis.plot(doy, series.mean(axis=0), color="tab:green", label="mean of 1975-2024")
        axis.set_xlim(1, DAYS)
        axis.set_ylim(bottom=0.0)
        axis.set_xticks([m + 1 for m in MONTH_START[:-1]], [m[0] for m in MONTHS])
        axis.set_ylabel(label)
    ax[0, 0].legend(loc="best", fontsize=8)
    years = np.arange(FIRST_YEAR, FIRST_YEAR + YEARS)
    for key, label in [("vegc", "vegetation"), ("litrc", "litter and dead wood"),
                       ("soilc", "soil")]:
        ax[1, 1].plot(years, a[key], label=label)
    ax[1, 1].set_ylim(bottom=0.0)
    ax[1, 1].set_ylabel("carbon at the year end (kgC m-2)")
    ax[1, 1].set_xlabel("year")
    ax[1, 1].legend(loc="best", fontsize=8)
    fig.suptitle(ex["title"].replace("`", ""))
    fig.tight_layout()
    fig.savefig(path, dpi=80)
    plt.close(fig)


def generate(pindor, out_dir):
    results = []
    with tempfile.TemporaryDirectory() as tmp:
        work = os.path.join(tmp, "examples")
        os.makedirs(os.path.join(work, "outputs"))
        for sub in ("epc", "met", "co2"):
            shutil.copytree(os.path.join(EXAMPLES, sub), os.path.join(work, sub))
        for ex in EXAMPLE_SETS:
            for kind in ("spinup", "transient"):
                shutil.copy(os.path.join(EXAMPLES, f"{ex['name']}_{kind}.ini"), work)
            d, a, spin = run_chain(pindor, work, ex["name"])
            m = measures(d, a, ex["metyears"])
            if ex["name"] in FACE:
                m.update(face_measures(ex["name"], face_runs(pindor, work, ex["name"])))
            results.append((m, spin))
            figure(os.path.join(out_dir, f"validation_{ex['name']}.png"), ex, d, a)
        trials = n_budget_trials(pindor, work)
    text = page(results, trials)
    with open(os.path.join(out_dir, PAGE), "w") as f:
        f.write(text)
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="build directory holding the pindor program")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"),
                        help="directory of the page and figures (default: docs/)")
    parser.add_argument("--check", action="store_true",
                        help="regenerate in a temporary directory and compare with docs/")
    args = parser.parse_args()
    pindor = os.path.join(os.path.abspath(args.build), "pindor")
    if not os.access(pindor, os.X_OK):
        sys.exit(f"validate: no pindor program in {args.build}")
    if not args.check:
        os.makedirs(args.out, exist_ok=True)
        generate(pindor, args.out)
        print(f"Wrote {os.path.join(args.out, PAGE)} and its figures")
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        fresh = generate(pindor, tmp).split("\n")
    return page_is_current(ROOT, PAGE, fresh, "validate.py")


if __name__ == "__main__":
    sys.exit(main())
