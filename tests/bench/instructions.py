#!/usr/bin/env python3
"""Instruction counts from callgrind, steady on a busy machine where timings
are not: instructions per search node and per perft leaf.

Per node: `go depth DEPTH` on one middle-game position through UCI, minus a
run that only starts up (uci, position, isready), divided by the nodes of the
last info line. Per leaf: `-perft 5` minus `-perft 4` (start position),
divided by the difference of the leaf counts, so the start-up cancels out.

usage: instructions.py program [depth]   (prints nothing and exits 0 when
valgrind is missing)"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

FEN = "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w - - 0 6"


def callgrind(args, workdir, feed=None):
    """Runs args under callgrind; returns (instructions, output lines). With
    feed, a list of UCI lines is sent and, after `go`, quit only follows the
    bestmove line (the search reads its input while it runs)."""
    out = os.path.join(workdir, "callgrind.out")
    cmd = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + args
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True, bufsize=1)
    lines = []
    if feed is not None:
        for line in feed:
            proc.stdin.write(line + "\n")
            proc.stdin.flush()
            if line.startswith("go") or line == "isready":
                wanted = "bestmove" if line.startswith("go") else "readyok"
                while True:
                    text = proc.stdout.readline()
                    if not text:
                        raise SystemExit("engine ended unexpectedly")
                    lines.append(text)
                    if text.startswith(wanted):
                        break
        proc.stdin.write("quit\n")
        proc.stdin.flush()
    lines += proc.communicate()[0].splitlines()
    with open(out) as f:
        for text in f:
            if text.startswith("summary:") or text.startswith("totals:"):
                return int(text.split()[1]), lines
    raise SystemExit("no instruction total in callgrind output")


def main():
    if shutil.which("valgrind") is None:
        return
    prog = os.path.abspath(sys.argv[1])
    depth = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    with tempfile.TemporaryDirectory() as workdir:
        setup = ["uci", "ucinewgame", "position fen " + FEN, "isready"]
        base, _ = callgrind([prog], workdir, setup)
        total, lines = callgrind([prog], workdir, setup + ["go depth %d" % depth])
        nodes = 0
        for text in lines:
            m = re.search(r"\bnodes (\d+)", text)
            if text.startswith("info") and m:
                nodes = int(m.group(1))
        print("callgrind: %.0f instructions per node (go depth %d, %d nodes, start-up subtracted)"
              % ((total - base) / max(nodes, 1), depth, nodes))

        def perft(d):
            count, out = callgrind([prog, "-perft", str(d)], workdir)
            leaves = int(next(re.search(r"Nodes = (\d+)", t).group(1) for t in out if "Nodes =" in t))
            return count, leaves

        i4, n4 = perft(4)
        i5, n5 = perft(5)
        print("callgrind: %.0f instructions per perft leaf (-perft 5 minus -perft 4)" % ((i5 - i4) / (n5 - n4)))


if __name__ == "__main__":
    main()
