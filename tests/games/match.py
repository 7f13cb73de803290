#!/usr/bin/env python3
"""A match between two UCI engine command lines, every move checked by the
chess.js referee: N games at base + increment, each opening played twice with
the colours swapped, one game at a time. Prints every game and, at the end,
wins, draws and losses of the first engine with an Elo estimate and its 95 %
error bar.

    match.py --engine1 bin/quorle-18-linux-64 --option1 Threads=2 \\
             --engine2 bin/quorle-18-linux-64 --option2 Threads=1 --games 200

A game is lost by the side that plays an illegal move, oversteps its clock
(wall time from the go to the bestmove, less --margin ms of pipe latency), or
gives no answer; it is drawn by stalemate, repetition, the fifty-move rule,
insufficient material or the ply limit. With --adjudicate a game is also
given to the side both engines agree is winning (both last scores at least
--resign-cp in its favour for --resign-moves moves each, or a mate score), and
drawn when both scores stay within --draw-cp for --draw-moves moves each after
ply --draw-after: the usual tester's settings, shortening long matches.

With --ponder1 (--ponder2) the engine ponders as under a GUI: after its
`bestmove X ponder Y` it is sent the game with X and Y played and
`go ponder ...`. If the opponent then plays Y it is sent `ponderhit` and its
clock runs from that moment; otherwise it is sent `stop`, its bestmove is
awaited and thrown away (none within --stop-timeout ms is a stall, a lost
game), and the real `position` and `go` follow. A bestmove while pondering, or
an illegal ponder move, also loses. Set the engine's own option too
(--option1 Ponder=true).
"""

import argparse
import math
import os
import re
import shlex
import sys
import time

SCORE = re.compile(r"\bscore (cp|mate) (-?\d+)")
# Results that are an engine's fault rather than chess.
FAULT = re.compile(r"illegal|on time|no move|stall|while pondering")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from referee_client import IllegalMove, LineProcess, ProcessGone, Referee  # noqa: E402

# Start positions a few moves into common openings (either side to move).
OPENINGS = [
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
    "rnbqkb1r/pppppppp/5n2/8/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 1 2",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
    "rnbqkbnr/pppp1ppp/4p3/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
    "rnbqkbnr/pp1ppppp/2p5/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
    "rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq - 0 2",
    "rnbqkb1r/pppppp1p/5np1/8/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 0 3",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkbnr/pppppppp/8/8/2P5/8/PP1PPPPP/RNBQKBNR b KQkq - 0 1",
    "rnbqkb1r/pppp1ppp/4pn2/8/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 0 3",
    "rnbqkbnr/ppp2ppp/4p3/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 3",
    "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
]


class Engine:
    def __init__(self, command, options, name, ponder=False):
        self.name = name
        self.ponder = ponder
        self.pondering = None  # the expected move while a `go ponder` runs
        self.hits = self.misses = 0
        self.stop_ms = 0.0  # longest stop -> bestmove while pondering
        self.proc = LineProcess(shlex.split(command), name=name)
        self.proc.send("uci")
        if self.proc.wait_for(lambda l: l == "uciok", 30)[1] is None:
            raise RuntimeError(f"{name}: no uciok")
        for option in options:
            key, _, value = option.partition("=")
            self.proc.send(f"setoption name {key} value {value}")
        self.ready()

    def ready(self):
        self.proc.send("isready")
        if self.proc.wait_for(lambda l: l == "readyok", 30)[1] is None:
            raise RuntimeError(f"{self.name}: no readyok")

    def stop_pondering(self, timeout_ms):
        """Ends a running ponder search with `stop`; the bestmove is thrown
        away. False if none came in time (a stall)."""
        self.pondering = None
        start = self.proc.send("stop")
        try:
            stamp, line = self.proc.wait_for(lambda l: l.startswith("bestmove"), timeout_ms / 1000.0)
        except ProcessGone:
            return False
        if line is None:
            return False
        self.stop_ms = max(self.stop_ms, (stamp - start) * 1000.0)
        return True

    def close(self):
        self.proc.close()


def play(args, referee, engines, white, fen):
    """One game; `white` is the index (0, 1) of the engine playing White.
    Returns 1, 0.5 or 0 for engine 0, and the reason."""
    clocks = [float(args.base), float(args.base)]  # by colour: 0 White, 1 Black
    for e in engines:
        e.proc.send("ucinewgame")
        e.ready()
    referee.new(fen)
    to_move = 0 if fen.split()[1] == "w" else 1
    moves = []
    # Last score of each move, from White's side (centipawns; mates as +-100000).
    white_scores = []
    for ply in range(args.max_plies):
        go = f"go wtime {int(clocks[0])} btime {int(clocks[1])} winc {args.inc} binc {args.inc}"
        colour = (to_move + ply) % 2
        index = white if colour == 0 else 1 - white
        engine = engines[index]
        lost = 0.0 if index == 0 else 1.0
        last = [None]

        def note_score(text):
            found = SCORE.search(text) if text.startswith("info") else None
            if found:
                value = int(found.group(2))
                if found.group(1) == "mate":
                    value = 100000 if value > 0 else -100000
                last[0] = value if colour == 0 else -value

        start = None
        if engine.pondering is not None:
            # Whatever came during the ponder search; a bestmove must not.
            early = engine.proc.pending()
            if any(l.startswith("bestmove") for l in early):
                engine.pondering = None
                return lost, f"{engine.name} answered bestmove while pondering"
            if moves and moves[-1] == engine.pondering:
                engine.pondering = None
                engine.hits += 1
                for text in early:
                    note_score(text)
                start = engine.proc.send("ponderhit")
            else:
                engine.misses += 1
                if not engine.stop_pondering(args.stop_timeout):
                    return lost, f"{engine.name} stalled: no bestmove after stop while pondering"
        if start is None:
            engine.proc.send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
            start = engine.proc.send(go)
        try:
            stamp, line = engine.proc.wait_for(lambda l: l.startswith("bestmove"), clocks[colour] / 1000.0 + 5.0,
                                               on_line=note_score)
        except ProcessGone:
            line = None
        if line is None:
            return lost, f"{engine.name} gave no move"
        clocks[colour] -= (stamp - start) * 1000.0
        if clocks[colour] + args.margin < 0:
            return lost, f"{engine.name} lost on time"
        clocks[colour] += args.inc
        move = line.split()[1] if len(line.split()) > 1 else ""
        try:
            _, status = referee.move(move)
        except IllegalMove:
            return lost, f"{engine.name} played an illegal move {move}"
        moves.append(move)
        if status == "checkmate":
            return 1.0 - lost, f"{engine.name} mates"
        if status != "none":
            return 0.5, status
        words = line.split()
        if engine.ponder and len(words) >= 4 and words[2] == "ponder":
            guess = words[3]
            if guess not in referee.legal():
                return lost, f"{engine.name} gave an illegal ponder move {guess}"
            engine.pondering = guess
            engine.proc.send(f"position fen {fen} moves " + " ".join(moves + [guess]))
            engine.proc.send(f"go ponder wtime {int(clocks[0])} btime {int(clocks[1])} winc {args.inc} binc {args.inc}")
        white_scores.append(last[0])
        verdict = adjudicate(args, white_scores, ply)
        if verdict is not None:
            return (verdict if white == 0 else 1.0 - verdict), "adjudicated"
    return 0.5, "ply limit"


def adjudicate(args, scores, ply):
    """1, 0.5 or 0 for White when the last scores settle the game, else None."""
    if not args.adjudicate or any(s is None for s in scores[-2:]) or len(scores) < 2:
        return None
    if abs(scores[-1]) >= 100000 and abs(scores[-2]) >= 100000 and (scores[-1] > 0) == (scores[-2] > 0):
        return 1.0 if scores[-1] > 0 else 0.0
    recent = scores[-2 * args.resign_moves:]
    if len(recent) == 2 * args.resign_moves and None not in recent:
        if all(s >= args.resign_cp for s in recent):
            return 1.0
        if all(s <= -args.resign_cp for s in recent):
            return 0.0
    recent = scores[-2 * args.draw_moves:]
    if ply + 1 >= args.draw_after and len(recent) == 2 * args.draw_moves and None not in recent:
        if all(abs(s) <= args.draw_cp for s in recent):
            return 0.5
    return None


def elo(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400.0 * math.log10(1.0 / score - 1.0)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine1", required=True, help="command line of the first engine")
    parser.add_argument("--engine2", required=True, help="command line of the second engine")
    parser.add_argument("--option1", action="append", default=[], help="Name=value, for the first engine")
    parser.add_argument("--option2", action="append", default=[], help="Name=value, for the second engine")
    parser.add_argument("--games", type=int, default=200)
    parser.add_argument("--base", type=int, default=10000, help="ms per game")
    parser.add_argument("--inc", type=int, default=100, help="ms per move")
    parser.add_argument("--margin", type=float, default=25.0, help="ms of pipe latency forgiven per move")
    parser.add_argument("--max-plies", type=int, default=400)
    parser.add_argument("--openings", help="file of FEN lines (default: a built-in list); openings.js makes one")
    parser.add_argument("--adjudicate", action="store_true", help="end decided games early (see above)")
    parser.add_argument("--resign-cp", type=int, default=900)
    parser.add_argument("--resign-moves", type=int, default=4)
    parser.add_argument("--draw-cp", type=int, default=10)
    parser.add_argument("--draw-moves", type=int, default=8)
    parser.add_argument("--draw-after", type=int, default=80, help="plies played before a draw is adjudicated")
    parser.add_argument("--ponder1", action="store_true", help="let the first engine ponder (see above)")
    parser.add_argument("--ponder2", action="store_true", help="let the second engine ponder")
    parser.add_argument("--stop-timeout", type=float, default=5000.0,
                        help="ms allowed from stop to bestmove while pondering")
    parser.add_argument("--referee-dir", default=here)
    args = parser.parse_args()

    openings = OPENINGS
    if args.openings:
        with open(args.openings) as f:
            openings = [" ".join(l.split()[:4]) + " 0 1" for l in f if len(l.split()) >= 4]
    referee = Referee(args.referee_dir)
    names = ["engine1", "engine2"]
    engines = [Engine(args.engine1, args.option1, names[0], args.ponder1),
               Engine(args.engine2, args.option2, names[1], args.ponder2)]
    wins = draws = losses = 0
    stalls = 0  # ponder searches not ended by stop after a game
    started = time.monotonic()
    try:
        for game in range(args.games):
            fen = openings[(game // 2) % len(openings)]
            white = game % 2  # the same opening again with the colours swapped
            score, reason = play(args, referee, engines, white, fen)
            for e in engines:
                if e.pondering is not None and not e.stop_pondering(args.stop_timeout):
                    stalls += 1
                    reason += f"; {e.name} stalled: no bestmove after stop at the end of the game"
            if FAULT.search(reason):
                for e in engines:
                    print(f"--- {e.name}, last lines:\n{e.proc.tail(40)}", file=sys.stderr, flush=True)
            wins += score == 1.0
            draws += score == 0.5
            losses += score == 0.0
            print(f"game {game + 1}: engine1 {'White' if white == 0 else 'Black'}, {score:g} ({reason}); "
                  f"+{wins} ={draws} -{losses}", flush=True)
    finally:
        for e in engines:
            e.close()
        referee.close()
    n = wins + draws + losses
    p = (wins + 0.5 * draws) / n
    # 95 % interval from the spread of the per-game scores.
    variance = (wins * (1 - p) ** 2 + draws * (0.5 - p) ** 2 + losses * p ** 2) / n
    margin = 1.96 * math.sqrt(variance / n)
    low, high = elo(p - margin), elo(p + margin)
    print(f"engine1 vs engine2: W {wins} D {draws} L {losses} ({n} games, {time.monotonic() - started:.0f} s); "
          f"score {100 * p:.1f} %; Elo {elo(p):+.0f} +- {(high - low) / 2:.0f} (95 %: {low:+.0f} .. {high:+.0f})")
    for e in engines:
        if e.ponder:
            print(f"{e.name} ponder: {e.hits} hits, {e.misses} misses; longest stop -> bestmove {e.stop_ms:.0f} ms")
    if stalls:
        print(f"stalls after games: {stalls}")
    return 1 if stalls else 0


if __name__ == "__main__":
    sys.exit(main())
