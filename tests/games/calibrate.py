#!/usr/bin/env python3
"""Calibrates the engine's strength levels against Stockfish's UCI_Elo scale.

Each match is played by match.py (chess.js referee, openings from the master
games with both colours, tester's adjudication), one game at a time:

- level N (1350 and up): this engine with UCI_LimitStrength true and UCI_Elo N
  against Stockfish with UCI_LimitStrength true and UCI_Elo N;
- level N below Stockfish's range: this engine at N against itself at the
  anchor level (default 1400), whose strength counts as the anchor's;
- full: this engine without limitation against Stockfish at each --full level.

A match at requested level N measures the internal level L(N) that the current
table (eval/calibration.h, or the identity with --identity for a build made
without a table) gives N: its strength on the scale is N plus the Elo
difference. From the measured points the script fits a new table (the inverse
of strength over internal level, made monotone, linear in between; requested
levels above the measured full strength map to 2600) and prints it in the
header's syntax. Every match is appended to the results file as a table row.

    calibrate.py --engine bin/quorle-18-linux-64-popcnt --levels 1400,1800,2200 --low 1000 \\
                 --full 2400,2600 --games 100

Re-running it against a build with the new table checks the table: every
difference should then lie within its error bar of zero.
"""

import argparse
import datetime
import math
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
RESULT = re.compile(r"W (\d+) D (\d+) L (\d+) \((\d+) games.*Elo ([-+]\d+) \+- (\d+)")
POINT = re.compile(r"\{\s*(\d+)\s*,\s*(\d+)\s*\}")
STOCKFISH_MIN = 1350


def read_table(header):
    """The (requested, internal) points of the StrengthCalibration array."""
    with open(header) as f:
        text = f.read()
    body = text[text.index("StrengthCalibration[]"):]
    body = body[:body.index("};")]
    return [(int(a), int(b)) for a, b in POINT.findall(body)]


def internal_level(table, requested):
    """calibratedLevel() of eval/calibration.h, integer division included."""
    requested = min(max(requested, 1000), 2600)
    if requested <= table[0][0]:
        return table[0][1]
    for (ra, ia), (rb, ib) in zip(table, table[1:]):
        if requested <= rb:
            return ia + int((requested - ra) * (ib - ia) / (rb - ra))
    return table[-1][1]


def run_match(args, opponent, own_options, their_options, label):
    command = [sys.executable, os.path.join(HERE, "match.py"), "--engine1", args.engine, "--engine2", opponent,
               "--games", str(args.games), "--base", str(args.base), "--inc", str(args.inc),
               "--openings", args.openings, "--adjudicate"]
    for option in ["Hash=32"] + own_options:
        command += ["--option1", option]
    for option in ["Hash=32"] + their_options:
        command += ["--option2", option]
    print(f"== {label}", flush=True)
    last = ""
    with subprocess.Popen(command, stdout=subprocess.PIPE, text=True) as proc:
        for line in proc.stdout:
            print(line, end="", flush=True)
            last = line
    found = RESULT.search(last)
    if proc.returncode != 0 or not found:
        raise RuntimeError(f"{label}: match failed")
    wins, draws, losses, games, diff, margin = (int(x) for x in found.groups())
    score = 100.0 * (wins + 0.5 * draws) / games
    # Programs and files by name only: the row should read the same on any machine.
    shown = " ".join(os.path.basename(c) if c in (args.engine, opponent) or os.path.isabs(c) else c
                     for c in command[1:])
    with open(args.results, "a") as f:
        f.write(f"| {datetime.date.today()} | {label} | +{wins} ={draws} -{losses} | {games} | {score:.1f} % "
                f"| {diff:+d} ± {margin} | `{shown}` |\n")
    # For the fit, a whole match won or lost counts as half a point less:
    # its Elo difference would be unbounded.
    earned = min(max(wins + 0.5 * draws, 0.5), games - 0.5)
    return -400.0 * math.log10(games / earned - 1.0), (wins + 0.5 * draws, games)


def expected(diff):
    return 1.0 / (1.0 + 10.0 ** (-diff / 400.0))


def performance(results):
    """The strength whose expected score against the opponents met equals the
    points earned: (opponent strength, points, games) triples."""
    earned = sum(p for _, p, _ in results)
    games = sum(g for _, _, g in results)
    earned = min(max(earned, 0.5), games - 0.5)
    low, high = 0.0, 4000.0
    for _ in range(60):
        middle = (low + high) / 2
        if sum(g * expected(middle - r) for r, _, g in results) < earned:
            low = middle
        else:
            high = middle
    return low


def fit(scale_points, low_points, full_strength, anchor_level, anchor_requested):
    """Requested -> internal from measured points: (internal level, strength,
    games) against Stockfish, and (internal level, Elo difference, games)
    against this engine's own anchor level. A few dozen games give each point
    an error near +-100 Elo, so the points against Stockfish are smoothed by a
    straight line (least squares, weighted by games) over the internal levels
    they span; the anchor's strength is read off that line, the points below
    Stockfish's range join it as measured, and full strength (internal 2600)
    closes the curve. The curve is made monotone, and the new table
    interpolates its inverse."""
    curve = []
    anchor_strength = anchor_requested
    if scale_points:
        total = sum(g for _, _, g in scale_points)
        mean_level = sum(l * g for l, _, g in scale_points) / total
        mean_strength = sum(s * g for _, s, g in scale_points) / total
        spread = sum(g * (l - mean_level) ** 2 for l, _, g in scale_points)
        slope = sum(g * (l - mean_level) * (s - mean_strength) for l, s, g in scale_points) / spread if spread else 0
        low = min(l for l, _, _ in scale_points)
        high = max(l for l, _, _ in scale_points)
        for level in sorted({low, high}):
            curve.append((level, mean_strength + slope * (level - mean_level)))
        anchor_strength = mean_strength + slope * (anchor_level - mean_level)
    curve += [(level, anchor_strength + diff) for level, diff, _ in low_points]
    if full_strength is not None:
        curve = [p for p in curve if p[0] < 2600] + [(2600, full_strength)]
    curve.sort()
    # Pool adjacent violators: strength must not fall as the internal level rises.
    blocks = []
    for level, strength in curve:
        blocks.append([level, strength, 1])
        while len(blocks) > 1 and blocks[-2][1] >= blocks[-1][1]:
            b = blocks.pop()
            a = blocks[-1]
            a[1] = (a[1] * a[2] + b[1] * b[2]) / (a[2] + b[2])
            a[0] = (a[0] * a[2] + b[0] * b[2]) / (a[2] + b[2])
            a[2] += b[2]
    curve = [(b[0], b[1]) for b in blocks]

    def inverse(requested):
        # Linear between measured points, extended below the first segment;
        # above the strongest point lies full strength.
        if len(curve) == 1:
            return curve[0][0] if requested <= curve[0][1] else 2600
        for (la, sa), (lb, sb) in zip(curve, curve[1:]):
            if requested <= sb:
                return la if sb == sa else la + (requested - sa) * (lb - la) / (sb - sa)
        return 2600

    table = []
    grid = set(range(1000, 2601, 100))
    if 1000 < curve[-1][1] < 2600:
        grid.add(math.ceil(curve[-1][1]))  # from here on: full strength
    for requested in sorted(grid):
        internal = int(round(min(2600, max(1000, inverse(requested)))))
        if table and internal < table[-1][1]:
            internal = table[-1][1]
        table.append((requested, internal))
    # Drop points on a straight line between their neighbours.
    kept = [table[0]]
    for i in range(1, len(table) - 1):
        (r0, i0), (r1, i1), (r2, i2) = kept[-1], table[i], table[i + 1]
        if (i1 - i0) * (r2 - r0) != (i2 - i0) * (r1 - r0):
            kept.append(table[i])
    kept.append(table[-1])
    return kept


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True, help="the engine program (e.g. bin/quorle-18-linux-64-popcnt)")
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--levels", default="1400,1600,1800,2000,2200,2400",
                        help="requested levels played against Stockfish at the same UCI_Elo")
    parser.add_argument("--low", default="1000,1200", help="levels below Stockfish's range, played against --anchor")
    parser.add_argument("--anchor", type=int, default=1400)
    parser.add_argument("--full", default="2400,2600,2800", help="Stockfish levels met at full strength")
    parser.add_argument("--games", type=int, default=100, help="games per match")
    parser.add_argument("--base", type=int, default=5000, help="ms per game")
    parser.add_argument("--inc", type=int, default=50, help="ms per move")
    parser.add_argument("--openings", help="FEN lines; default: 300 from data/games.pgn through openings.js")
    parser.add_argument("--header", default=os.path.join(REPO, "eval", "calibration.h"))
    parser.add_argument("--identity", action="store_true", help="the engine maps every level to itself")
    parser.add_argument("--results", default=os.path.join(HERE, "calibration-results.md"))
    args = parser.parse_args()

    if not args.openings:
        args.openings = os.path.join(REPO, "build", "calibration-openings.epd")
        os.makedirs(os.path.dirname(args.openings), exist_ok=True)
        with open(args.openings, "w") as f:
            subprocess.run(["node", os.path.join(HERE, "openings.js"), os.path.join(REPO, "data", "games.pgn"),
                            "8", "300"], stdout=f, check=True, cwd=HERE)
    table = [(1000, 1000), (2600, 2600)] if args.identity else read_table(args.header)
    levels = [int(x) for x in args.levels.split(",") if x]
    low = [int(x) for x in args.low.split(",") if x]
    full = [int(x) for x in args.full.split(",") if x]
    if any(n < STOCKFISH_MIN for n in levels):
        parser.error(f"Stockfish's UCI_Elo starts at {STOCKFISH_MIN}: put lower levels in --low")

    limit = ["UCI_LimitStrength=true"]
    points = []  # (internal level, strength on the scale, games) against Stockfish
    results = []  # full strength: (Stockfish level, points, games)
    for n in levels:
        diff, (earned, games) = run_match(args, args.stockfish, limit + [f"UCI_Elo={n}"],
                                          limit + [f"UCI_Elo={n}"],
                                          f"{n} (internal {internal_level(table, n)}) vs Stockfish {n}")
        if internal_level(table, n) == 2600:
            results.append((n, earned, games))  # no limitation: a full-strength match
        else:
            points.append((internal_level(table, n), n + diff, games))
    low_points = []  # (internal level, Elo difference, games) against the anchor
    for n in low:
        diff, _ = run_match(args, args.engine, limit + [f"UCI_Elo={n}"], limit + [f"UCI_Elo={args.anchor}"],
                            f"{n} (internal {internal_level(table, n)}) vs own {args.anchor}")
        low_points.append((internal_level(table, n), diff, args.games))
    full_strength = None
    for n in full:
        _, (earned, games) = run_match(args, args.stockfish, [], limit + [f"UCI_Elo={n}"], f"full vs Stockfish {n}")
        results.append((n, earned, games))
    if results:
        full_strength = performance(results)

    print("against Stockfish (internal level, strength):", ", ".join(f"({l}, {s:.0f})" for l, s, _ in points))
    print(f"against own {args.anchor} (internal level, Elo difference):",
          ", ".join(f"({l}, {d:+.0f})" for l, d, _ in low_points))
    if full_strength is not None:
        print(f"full strength: {full_strength:.0f}")
    if points or low_points or full_strength is not None:
        fitted = fit(points, low_points, full_strength, internal_level(table, args.anchor), args.anchor)
        print("fitted table for eval/calibration.h:")
        print("    " + ", ".join(f"{{{r}, {i}}}" for r, i in fitted) + ",")
    return 0


if __name__ == "__main__":
    sys.exit(main())
