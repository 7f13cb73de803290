#!/usr/bin/env python3
"""Answer latencies of the protocol thread while a search runs (a benchmark,
not a test: the figures depend on the machine and its load).

For each thread count: PAIRS times `go infinite` from the start position,
a pause, `isready` (timed to `readyok`), a pause, `stop` (timed to
`bestmove`). Prints the median and the worst of both, in milliseconds.

usage: latency.py program [pairs] [threads...]
       latency.py bin/quorle-18-linux-64 1000 1 4"""
import os
import select
import statistics
import subprocess
import sys
import time

PAUSE = 0.010  # seconds between go, isready and stop: the search is well under way


class Engine:
    def __init__(self, program):
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.buffer = b""

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def wait_for(self, prefix, timeout=60.0):
        """Reads lines until one starts with prefix; returns the time it came."""
        deadline = time.monotonic() + timeout
        want = prefix.encode()
        while True:
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                if line.startswith(want):
                    return time.perf_counter()
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no " + prefix)
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready:
                chunk = os.read(self.proc.stdout.fileno(), 65536)
                if not chunk:
                    raise EOFError("engine ended")
                self.buffer += chunk

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=30)


def measure(program, pairs, threads):
    engine = Engine(program)
    engine.send("uci")
    engine.wait_for("uciok")
    engine.send("setoption name Threads value %d" % threads)
    engine.send("position startpos")
    engine.send("isready")
    engine.wait_for("readyok")
    ready, stop = [], []
    for _ in range(pairs):
        engine.send("go infinite")
        time.sleep(PAUSE)
        sent = time.perf_counter()
        engine.send("isready")
        ready.append(engine.wait_for("readyok") - sent)
        time.sleep(PAUSE)
        sent = time.perf_counter()
        engine.send("stop")
        stop.append(engine.wait_for("bestmove") - sent)
    engine.close()
    return ready, stop


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    program = sys.argv[1]
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    counts = [int(a) for a in sys.argv[3:]] or [1, 4]
    for threads in counts:
        ready, stop = measure(program, pairs, threads)
        ms = lambda xs, f: f(xs) * 1000.0
        print("Threads %d, %d pairs: stop->bestmove median %.2f ms, worst %.2f ms; "
              "isready->readyok median %.2f ms, worst %.2f ms"
              % (threads, pairs, ms(stop, statistics.median), ms(stop, max),
                 ms(ready, statistics.median), ms(ready, max)), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
