#!/usr/bin/env python3
"""Turns bench/run's measurements into the Markdown table of bench/results.md."""
import glob
import json
import os
import platform
import subprocess
import sys

rows_file, work = sys.argv[1], sys.argv[2]


def num(s):
    return None if s == "NA" else float(s)


def cpu():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor()


print("# Benchmark results\n")
mem = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30
print(f"Machine: {cpu()}, {os.cpu_count()} cores, {mem:.0f} GiB; {platform.platform()}.")
try:
    pv = subprocess.run(["pandoc", "--version"], capture_output=True, text=True).stdout.split("\n")[0]
    print(f"Compared with {pv}.\n")
except OSError:
    print()
print("(a) vantrel on the .md, all sixteen options; (b) the same on the .docx; (c) load+save of "
      "the .docx, every option off; (d) pandoc -f markdown -t docx on the .md. Time is the mean "
      "wall time (hyperfine), memory the peak resident set and CPU the processor time, user + "
      "system, of one run (/usr/bin/time): vantrel deflates the main part on a second thread, so "
      "its CPU time can exceed its wall time.\n")
print("| size | (a) time | (a) mem | (b) time | (b) mem | (c) time | (c) mem | (d) pandoc time | (d) mem | (d)/(a) time | (d)/(a) mem | (a)/(c) | (a) CPU | (d) CPU |")
print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
rows = []
for line in open(rows_file):
    f = line.rstrip("\n").split("\t")
    size, nbytes = f[0], int(f[1])
    a_t, a_m, b_t, b_m, c_t, c_m, d_t, d_m, a_c, d_c = map(num, f[2:12])
    rows.append((size, nbytes, a_t, a_m, b_t, b_m, c_t, c_m, d_t, d_m, a_c, d_c))
    r = lambda x, y: "—" if x is None or y is None or y == 0 else f"{x / y:.1f}×"
    mb = lambda k: "—" if k is None else f"{k / 1024:.0f} MB"
    s = lambda t: "—" if t is None else f"{t:.3f} s"
    print(f"| {size} ({nbytes / 2**20:.2f} MB) | {s(a_t)} | {mb(a_m)} | {s(b_t)} | {mb(b_m)} | {s(c_t)} | "
          f"{mb(c_m)} | {s(d_t)} | {mb(d_m)} | {r(d_t, a_t)} | {r(d_m, a_m)} | {r(a_t, c_t)} | "
          f"{s(a_c)} | {s(d_c)} |")

print("\n## Targets\n")
def check(ok, text):
    print(f"- {'✅' if ok else '❌'} {text}")
by = {r[0]: r for r in rows}
if "2M" in by and by["2M"][8]:
    r = by["2M"]
    check(r[8] / r[2] >= 50, f"2 MB: vantrel {r[8] / r[2]:.0f}× faster than pandoc (target ≥ 50×)")
    check(r[3] <= r[9] / 10, f"2 MB: vantrel peak memory {r[3] / r[9] * 100:.1f} % of pandoc's (target ≤ 10 %)")
for r in rows:
    check(r[2] <= 3 * r[6] or r[2] < 0.05, f"{r[0]}: full conversion {r[2] / r[6]:.1f}× the load+save floor (target ≤ 3×)")
if "2M" in by and "20M" in by:
    g = by["20M"][2] / by["2M"][2]
    check(g <= 12, f"2 MB → 20 MB: time grows {g:.1f}-fold (target ≤ 12)")
if "20M" in by:
    r = by["20M"]
    check(r[2] < 10 and r[3] < 1024 * 1024, f"20 MB: {r[2]:.1f} s and {r[3] / 1024:.0f} MB peak (target < 10 s, < 1 GB)")

for path in sorted(glob.glob(os.path.join(work, "profile-*.json"))):
    size = os.path.basename(path)[8:-5]
    rec = json.loads(open(path).read().strip().splitlines()[-1])
    prof = rec.get("profile", {})
    total = sum(prof.values()) or 1
    top = sorted(prof.items(), key=lambda kv: -kv[1])[:6]
    print(f"\n## Where the time goes at {size}\n")
    print("| part | seconds | share |\n|---|---|---|")
    for k, v in top:
        print(f"| {k} | {v:.4f} | {v / total * 100:.0f} % |")

# How each part grows from 2 MB to 20 MB: a part far above tenfold is worse than linear.
profiles = {}
for path in glob.glob(os.path.join(work, "profile-*.json")):
    rec = json.loads(open(path).read().strip().splitlines()[-1])
    profiles[os.path.basename(path)[8:-5]] = rec.get("profile", {})
if "2M" in profiles and "20M" in profiles:
    small, big = profiles["2M"], profiles["20M"]
    print("\n## Growth of each part from 2 MB to 20 MB (tenfold input)\n")
    print("| part | 2 MB (s) | 20 MB (s) | growth |\n|---|---|---|---|")
    for k in small:
        if k in big and small[k] >= 0.002:
            print(f"| {k} | {small[k]:.4f} | {big[k]:.4f} | {big[k] / small[k]:.1f}× |")
