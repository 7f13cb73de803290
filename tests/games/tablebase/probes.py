#!/usr/bin/env python3
"""Probes per second: one search per position with and without tablebases,
the last info line's depth, score, nodes, nps, tbhits and time.

    probes.py ENGINE "GO COMMAND" POSITIONS.fen > table.tsv
"""
import re, sys
from tbengine import start_engine

def field(line, name, pattern=r"(-?\d+)"):
    m = re.search(r"\b" + name + r" " + pattern, line)
    return m.group(1) if m else "-"

engine, go, positions = sys.argv[1:4]
fens = [l.split("#")[0].strip() for l in open(positions) if l.split("#")[0].strip()]
print("fen\tmode\tdepth\tscore\tnodes\tnps\ttbhits\ttime_ms\ttbhits_per_s", flush=True)
for fen in fens:
    for mode in ("tb", "notb"):
        eng = start_engine(engine, mode == "tb")
        eng.send(f"position fen {fen}")
        eng.send(go)
        last = [""]
        def keep(l):
            if l.startswith("info") and " nodes " in l and " pv " in l:
                last[0] = l
        eng.wait_for(lambda l: l.startswith("bestmove"), 600, on_line=keep)
        eng.close()
        l = last[0]
        tb, ms = field(l, "tbhits"), field(l, "time")
        rate = f"{int(tb) * 1000 // max(1, int(ms))}" if tb != "-" else "-"
        score = field(l, "score", r"(cp -?\d+|mate -?\d+)")
        print(f"{fen}\t{mode}\t{field(l, 'depth')}\t{score}\t{field(l, 'nodes')}\t{field(l, 'nps')}\t{tb}\t{ms}\t{rate}", flush=True)
