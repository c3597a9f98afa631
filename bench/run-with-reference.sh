#!/usr/bin/env bash
# Runs the world benchmarks right beside the plain, untuned Bullet and Recast program of
# ../shared/reference (same sizes), in alternating rounds, and prints every figure as the best
# of the rounds with its ratio to the reference's best. Busy machines make single runs noisy:
# only ratios taken from one such run mean anything.
#
#   bench/run-with-reference.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-5}
bench="$build/bin/heelsquad_bench"
reference=${HS_REFERENCE:-../shared/reference/plain-bullet-recast.sh}
[[ -x $bench ]] || { echo "no $bench: build the heelsquad_bench target first" >&2; exit 2; }
[[ -f $reference ]] || { echo "no $reference (set HS_REFERENCE)" >&2; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
filter='Physics|Raycast|NavBake|NavAgents|LoadRaceLevel|RaceFrame'
for ((i = 0; i < rounds; ++i)); do
    bash "$reference" >"$out/ref$i.txt"
    "$bench" --benchmark_filter="$filter" --benchmark_format=json >"$out/bench$i.json" 2>/dev/null
done

python3 - "$out" "$rounds" <<'EOF'
import json, re, sys
out, rounds = sys.argv[1], int(sys.argv[2])
ref = {}
patterns = {
    "physics": r"physics frame .*: ([\d.]+) ms/frame",
    "rays": r"10000 raycasts .*: ([\d.]+) ms",
    "bake03": r"recast bake .*cs=0\.3 .*: ([\d.]+) ms",
    "bake05": r"recast bake .*cs=0\.5 .*: ([\d.]+) ms",
}
for i in range(rounds):
    text = open(f"{out}/ref{i}.txt").read()
    for key, pat in patterns.items():
        m = re.search(pat, text)
        if m:
            ref[key] = min(ref.get(key, float("inf")), float(m.group(1)))
best, counters = {}, {}
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
for i in range(rounds):
    for b in json.load(open(f"{out}/bench{i}.json"))["benchmarks"]:
        ms = b["real_time"] * scale[b["time_unit"]]
        if ms < best.get(b["name"], float("inf")):
            best[b["name"]] = ms
            counters[b["name"]] = {k: v for k, v in b.items() if k.endswith("/frame") or k in ("hit %", "allocating frames")}
against = {
    "BM_PhysicsFrame_500Characters300Shots200Boxes": ("physics", 1.0),
    "BM_Raycast_10000Rays": ("rays", 0.6),
    "BM_NavBake_ThreePlatformRaceLevel/cellSize_x10:5": ("bake05", 0.75),
    "BM_NavBake_ThreePlatformRaceLevel/cellSize_x10:3": ("bake03", None),
}
absolute = {"BM_NavAgents": 1.0, "BM_LoadRaceLevel_StoredMesh": 15.0}
print(f"{'benchmark':58} {'best':>10} {'reference':>10} {'ratio':>7} {'target':>7}  counters")
for name, ms in best.items():
    key, target = against.get(name, (None, None))
    r = ref.get(key)
    shown = f"{ms:.3f} ms" if ms < 10 else f"{ms:.1f} ms"
    extra = " ".join(f"{k}={v:.2f}" for k, v in counters[name].items())
    if r:
        ratio = ms / r
        print(f"{name:58} {shown:>10} {r:>7.3f} ms {ratio:6.2f}x {('<= %.2fx' % target) if target else '':>7}  {extra}")
    else:
        limit = next((v for k, v in absolute.items() if name.startswith(k)), None)
        goal = f"<= {limit:g} ms" if limit else ""
        print(f"{name:58} {shown:>10} {'':>10} {'':>7} {goal:>8}  {extra}")
EOF
