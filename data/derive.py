#!/usr/bin/env python3
"""Makes transistors.csv, the source of the shipped TORREN.KDX, from the merged facts
(sources/transistor-facts.csv), the datasheet completions (sources/datasheets.csv) and
the package table (packages.csv). The tables it applies are documented in
docs/databook.md. Run from anywhere: python3 data/derive.py [--check]
(--check: only report whether transistors.csv is what the sources give)."""
import csv
import io
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Record capacities of the fields written here.
CAPACITY = {"TOR": 10, "TYP": 3, "AANSL": 2, "VCB": 4, "VCE": 4, "VEB": 3, "ICM": 6,
            "PTOT": 7, "HFE": 8, "HFEB": 7, "VV1": 8, "VV2": 8, "USE": 17}
FIELDS = ["TOR", "TYP", "AANSL", "VCB", "VCE", "VEB", "ICM", "PTOT", "HFE", "HFEB",
          "VV1", "VV2", "USE"]

TYP = {"NPN": "NPN", "PNP": "PNP", "NPN+PNP": "N+P", "N-MOSFET": "NMF",
       "P-MOSFET": "PMF", "N+P-MOSFET": "CMF", "N-JFET": "NJF", "UJT": "UJT", "": "?"}
NO_GAIN = {"NMF", "PMF", "CMF", "NJF", "UJT"}  # hFE does not apply: stored as "-"

# ctt-sw lists its leads in its own order; for these packages that order is the
# reverse of the lead numbers (checked where KiCad and ctt-sw overlap on TO-126).
CTT_REVERSED = {"TO-220", "TO-220M", "TO-220I", "SOT-93", "TO-247", "TO-251"}
# TO-3 and TO-66: lead 1 base, lead 2 emitter, the case the collector, whatever the
# source lists.
CASE_COLLECTOR = {"TO-3", "TO-66"}

# Description words to application codes, in the order the codes are written.
USE_WORDS = [
    (r"mosfet|jfet|\bfet\b|hexfet|nexfet|n-channel|p-channel|\bvds\b", "FE"),
    (r"unijunction", "UJ"),
    (r"darlington", "DA"),
    (r"\bdual\b|\bdouble\b", "DU"),
    (r"matched", "GE"),
    (r"complementary", "KO"),
    (r"\bpower\b", "L"),
    (r"small signal|general purpose", "UN"),
    (r"low noise", "RA"),
    (r"\baudio\b", "NF"),
    (r"\brf\b|radio frequency", "HF"),
    (r"\bvhf\b", "VH"),
    (r"\buhf\b|ghz", "UH"),
    (r"wideband", "A"),
    (r"switch|digital", "S"),
    (r"high voltage", "15"),
    (r"high current", "6"),
    (r"deflection", "HA"),
]


def use_codes(description):
    text = description.lower()
    codes = [code for pattern, code in USE_WORDS if re.search(pattern, text)]
    joined = ""
    for code in codes:  # codes that no longer fit are left off at the end
        candidate = code if not joined else joined + "." + code
        if len(candidate) > CAPACITY["USE"]:
            break
        joined = candidate
    return joined or "*"


def package_key(package, pins):
    if package.startswith("DirectFET"):
        package = "DirectFET"
    return package or "?", pins


def normalise_pins(row):
    pins = row["pins"]
    if row["package"] in CASE_COLLECTOR and pins:
        return "BEC"
    if row["source"] == "ctt-sw" and row["package"] in CTT_REVERSED and len(pins) == 3:
        return pins[::-1]
    return pins


def main():
    packages = {}
    with open(os.path.join(HERE, "packages.csv"), newline="", encoding="utf-8") as f:
        for p in csv.DictReader(f):
            if p["code"] in packages.values() or (p["package"], p["pins"]) in packages:
                sys.exit(f"packages.csv: {p['code']} {p['package']} {p['pins']} given twice")
            packages[(p["package"], p["pins"])] = p["code"]
    with open(os.path.join(HERE, "sources", "transistor-facts.csv"), newline="",
              encoding="utf-8") as f:
        facts = {r["code"]: r for r in csv.DictReader(f)}
    with open(os.path.join(HERE, "sources", "datasheets.csv"), newline="",
              encoding="utf-8") as f:
        sheets = list(csv.DictReader(f))

    for s in sheets:  # types the two sources do not have
        if s["code"] in facts:
            continue
        if not s["typ"]:
            sys.exit(f"datasheets.csv: {s['code']} is no fact row and has no type")
        facts[s["code"]] = {"code": s["code"], "polarity": s["typ"], "package": s["package"],
                            "pins": s["pins"], "vce_v": "", "ic_a": "", "ptot_w": "",
                            "description": s["description"], "source": "datasheet"}
    sheet = {s["code"]: s for s in sheets}

    rows = []
    for code in sorted(facts):
        f = facts[code]
        typ = TYP[f["polarity"]]
        key = package_key(f["package"], normalise_pins(f))
        if key not in packages:
            sys.exit(f"{code}: no pin-connection code for {key}")
        missing = "-" if typ in NO_GAIN else "?"
        row = {"TOR": code, "TYP": typ, "AANSL": packages[key],
               "VCB": "?", "VCE": f["vce_v"] or "?", "VEB": "?", "ICM": f["ic_a"] or "?",
               "PTOT": f["ptot_w"] or "?", "HFE": missing, "HFEB": missing,
               "VV1": "", "VV2": "", "USE": use_codes(f["description"]),
               "source": f["source"]}
        s = sheet.get(code)
        if s:
            values = (("VCB", "vcb"), ("VCE", "vce"), ("VEB", "veb"), ("ICM", "icm"),
                      ("PTOT", "ptot"), ("HFE", "hfe"), ("HFEB", "hfeb"))
            for field, col in values + (("VV1", "vv1"), ("VV2", "vv2")):
                if s[col]:
                    row[field] = s[col]
            # A row that only names curated equivalents takes no value from a datasheet.
            if f["source"] != "datasheet" and any(s[col] for _, col in values):
                row["source"] += "+datasheet"
                if s["description"]:  # words the source's description lacks
                    row["USE"] = use_codes(f["description"] + ", " + s["description"])
        rows.append(row)

    codes = {r["TOR"] for r in rows}
    for r in rows:
        for field in FIELDS:
            if len(r[field]) > CAPACITY[field]:
                sys.exit(f"{r['TOR']}: {field} '{r[field]}' is longer than {CAPACITY[field]}")
        for field in ("VV1", "VV2"):
            if r[field] and r[field] not in codes:
                sys.exit(f"{r['TOR']}: equivalent {r[field]} is no record")
            if r[field] == r["TOR"]:
                sys.exit(f"{r['TOR']}: names itself as its equivalent")

    out = io.StringIO()
    w = csv.DictWriter(out, fieldnames=FIELDS + ["source"], lineterminator="\n")
    w.writeheader()
    w.writerows(rows)
    path = os.path.join(HERE, "transistors.csv")
    if "--check" in sys.argv[1:]:
        with open(path, newline="", encoding="utf-8") as f:
            if f.read() != out.getvalue():
                sys.exit(f"out of date: {path}")
        return
    with open(path, "w", newline="", encoding="utf-8") as f:
        f.write(out.getvalue())
    print(f"{len(rows)} rows")


if __name__ == "__main__":
    main()
