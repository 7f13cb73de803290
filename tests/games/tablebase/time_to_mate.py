#!/usr/bin/env python3
"""Time to mate: the engine plays both sides of won endgame positions at
`go movetime MS`, every move checked by the chess.js referee, with and
without tablebases. One engine process per mode, `ucinewgame` before each
game; a game ends at mate, any draw the referee sees, or the ply cap.

    time_to_mate.py ENGINE POSITIONS.epd MODE [MS] [CAP] > results.tsv
      MODE: tb (SyzygyPath set) or notb
      POSITIONS.epd: FEN;material;DTZ per line (hard_positions.py)

With tables, after every move of the winning side the position is probed with
fathom: the first ply where the winner no longer has a (fifty-move-safe) win
is reported as a thrown win.
"""
import re, subprocess, sys, time
from tbengine import GAMES, TB, start_engine
from referee_client import Referee
REFEREE = GAMES

def fathom_wdl(fen):
    out = subprocess.run(["/usr/games/fathom", f"--path={TB}", fen], capture_output=True, text=True).stdout
    m = re.search(r'\[WDL "(\w+)"\]', out)
    return m.group(1) if m else "?"

def main():
    engine, epd, mode = sys.argv[1:4]
    ms = int(sys.argv[4]) if len(sys.argv) > 4 else 1000
    cap = int(sys.argv[5]) if len(sys.argv) > 5 else 150
    eng = start_engine(engine, mode == "tb", on_line=lambda l: l.startswith("info string") and print("#", l, file=sys.stderr))
    ref = Referee(REFEREE)
    print("fen\tmaterial\tdtz\tmode\tplies\tresult\tthink_s\twall_s\tthrown\tmoves", flush=True)
    for line in open(epd):
        if not line.strip(): continue
        fen, material, dtz = line.strip().split(";")
        ref.new(fen)
        eng.send("ucinewgame")
        eng.send("isready")
        eng.wait_for(lambda l: l == "readyok", 60)
        moves, result, think, thrown = [], None, 0.0, ""
        start = time.monotonic()
        current = fen
        while result is None:
            if len(moves) >= cap:
                result = "cap"
                break
            eng.send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
            sent = eng.send(f"go movetime {ms}")
            stamp, best = eng.wait_for(lambda l: l.startswith("bestmove"), 10 * ms / 1000 + 30)
            if best is None:
                result = "stall"
                break
            think += stamp - sent
            move = best.split()[1]
            current, status = ref.move(move)
            moves.append(move)
            if status == "checkmate":
                result = "mate"
            elif status != "none":
                result = status
            elif mode == "tb" and len(moves) % 2 == 1 and not thrown:
                # The loser is to move: anything but a loss for him is a thrown win.
                wdl = fathom_wdl(current)
                if wdl != "Loss":
                    thrown = f"ply {len(moves)} {wdl} {current}"
        wall = time.monotonic() - start
        if result != "mate" and not thrown:
            thrown = f"final {fathom_wdl(current)}"
        print(f"{fen}\t{material}\t{dtz}\t{mode}\t{len(moves)}\t{result}\t{think:.1f}\t{wall:.1f}\t{thrown}\t{' '.join(moves)}",
              flush=True)
    ref.close()
    eng.close()

main()
