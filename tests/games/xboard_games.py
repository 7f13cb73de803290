#!/usr/bin/env python3
"""Complete xboard games between Quorle and fairymax.

This script is a small xboard GUI: it starts both engines, keeps their clocks,
relays the moves, and has every move of both sides checked by the chess.js
referee (referee.js). It fails on an illegal move, a crash, a time forfeit or
an engine that stops answering. Games that run long are adjudicated drawn.

Quorle's result claims are checked too: a game its move ends by rule must be
claimed in the protocol's words right after that move, a draw by rule
offered before it, and no claim or offer may come at any other time.
One game starts from a won ending and must end with Quorle mating and
claiming the win.

Usage: xboard_games.py --engine PATH [--fairymax PATH] [--games N] [--level LEVEL] [--verbose]
Exit status: 0 all games clean, 1 a failure, 77 a tool is missing (skipped).
"""
import argparse
import os
import shutil
import sys
import time

from referee_client import IllegalMove, LineProcess, ProcessGone, Referee, chess_js_installed

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77

# Latency the GUI side allows on top of an engine's clock (pipes, scheduling
# on a busy machine). An engine past its clock by more than this has lost.
GRACE = 0.25
# An engine with time left that is silent for this much longer is hung.
HANG_EXTRA = 10.0


class Failure(Exception):
    pass


# The claims that fit the referee's verdict on the move just played.
# Repetition and the fifty-move rule may hold together: either claim is right.
def expected_claims(status, white_moved):
    if status == "checkmate":
        return ["1-0 {White mates}" if white_moved else "0-1 {Black mates}"]
    return {
        "stalemate": ["1/2-1/2 {Stalemate}"],
        "insufficient": ["1/2-1/2 {Insufficient material}"],
        "threefold": ["1/2-1/2 {Draw by repetition}", "1/2-1/2 {50 move rule}"],
        "fifty": ["1/2-1/2 {50 move rule}", "1/2-1/2 {Draw by repetition}"],
    }.get(status, [])


# The draws by rule the engine offers before the move that makes them.
DRAWS_OFFERED = ("insufficient", "threefold", "fifty")


def is_claim(line):
    return line.startswith(("1-0 ", "0-1 ", "1/2-1/2 "))


class Side:
    def __init__(self, engine, base, increment, per_control):
        self.engine = engine
        self.base = base
        self.increment = increment
        self.per_control = per_control
        self.left = base  # seconds
        self.moves = 0

    def centis(self):
        return max(0, int(self.left * 100))


def parse_level(level):
    _, mps, base, inc = level.split()
    if ":" in base:
        minutes, seconds = base.split(":")
        base_s = int(minutes) * 60 + int(seconds)
    else:
        base_s = int(base) * 60
    return int(mps), float(base_s), float(inc)


def edit_commands(fen):
    """The position of a FEN (White to move, castling implied by the pieces)
    in xboard edit mode, for engines without setboard."""
    board = fen.split()[0]
    white, black = [], []
    rank = 8
    for row in board.split("/"):
        file = 0
        for c in row:
            if c.isdigit():
                file += int(c)
                continue
            square = "abcdefgh"[file] + str(rank)
            (white if c.isupper() else black).append(c.upper() + square)
            file += 1
        rank -= 1
    return ["edit", "#"] + white + ["c"] + black + ["."]


def play_game(quorle, referee, args, *, quorle_white, level, hard, fen=None, max_plies=160, depth=None,
              must_mate=False):
    """depth: both engines search to this depth (the clocks still run);
    must_mate: the game must end with Quorle's mating move and its claim."""
    label = (f"Quorle {'white' if quorle_white else 'black'}, {level}, "
             f"{'pondering' if hard else 'no pondering'}{', from ' + fen if fen else ''}"
             f"{', depth ' + str(depth) if depth else ''}")
    print(f"game: {label}", flush=True)
    fairy = LineProcess([args.fairymax], name="fairymax")
    try:
        fairy.send("xboard")
        fairy.send("protover 2")
        mps, base, inc = parse_level(level)
        start_fen = referee.new(fen) if fen else referee.new()
        white_to_move = start_fen.split()[1] == "w"
        if not white_to_move:
            raise Failure("games start with White to move")

        quorle.send("new")
        fairy.send("new")
        for engine in (quorle, fairy):
            engine.send("random")
            engine.send(level)
            if depth:
                engine.send(f"sd {depth}")
            engine.send("post")
        quorle.send("hard" if hard else "easy")
        fairy.send("easy")
        # An engine set up in force mode needs "go" the first time it is to move.
        needs_go = set()
        if fen:
            quorle.send("setboard " + fen)
            fairy.send("force")
            for line in edit_commands(fen):
                fairy.send(line)
            needs_go.add(fairy)

        sides = {True: Side(quorle if quorle_white else fairy, base, inc, mps),
                 False: Side(fairy if quorle_white else quorle, base, inc, mps)}
        white = True  # side to move
        plies = 0
        hints = hits = 0
        last_move = None  # the last move played, sent to the side to move
        first = True
        status = "none"
        claim = None
        while True:
            mover, other = sides[white], sides[not white]
            engine = mover.engine
            engine.send(f"time {mover.centis()}")
            engine.send(f"otim {other.centis()}")
            if first:
                engine.send("go")
                first = False
            else:
                engine.send(last_move)
                if engine in needs_go:
                    engine.send("go")
            needs_go.discard(engine)
            started = time.monotonic()
            move = None
            offered = False
            while move is None:
                deadline = started + mover.left + GRACE + HANG_EXTRA
                stamp, line = engine.read_line(deadline - time.monotonic())
                if line is None:
                    raise Failure(f"{engine.name} hangs: no move within its clock ({mover.left:.2f} s left)")
                if line.startswith("move "):
                    move = line.split()[1]
                elif engine is quorle and is_claim(line):
                    raise Failure(f"Quorle claimed {line!r} at ply {plies} in a game that goes on")
                elif engine is quorle and line == "offer draw":
                    offered = True
                elif line.startswith("Hint: ") and engine is quorle:
                    # The hint of Quorle's previous move, printed before it
                    # started pondering: was it the reply it got?
                    # (None before the opponent has moved in this game.)
                    hints += 1
                    hits += line.split()[1] == last_move
            used = stamp - started
            mover.left -= used
            if mover.left < -GRACE:
                if engine is quorle:
                    raise Failure(f"Quorle lost on time at ply {plies}: over by {-mover.left:.3f} s")
                print(f"  fairymax over its time by {-mover.left:.3f} s at ply {plies}; game ends", flush=True)
                status = "fairymax-time"
                break
            mover.moves += 1
            mover.left += mover.increment
            if mover.per_control and mover.moves % mover.per_control == 0:
                mover.left += mover.base
            try:
                _, status = referee.move(move)
            except IllegalMove as e:
                raise Failure(f"{engine.name} played an illegal move at ply {plies}: {e}")
            if args.verbose:
                print(f"  {plies:3d} {engine.name:8s} {move:6s} {used:6.3f}s left {mover.left:6.2f}s", flush=True)
            if engine is quorle:
                if offered != (status in DRAWS_OFFERED):
                    raise Failure(f"Quorle {'offered' if offered else 'did not offer'} a draw before {move} "
                                  f"at ply {plies} ({status})")
                wanted = expected_claims(status, white)
                if wanted:
                    # The claim follows the move at once (thinking lines may not come between).
                    _, claim = engine.read_line(HANG_EXTRA * 6)
                    if claim not in wanted:
                        raise Failure(f"Quorle's move {move} ended the game ({status}) at ply {plies}; "
                                      f"its claim was {claim!r}, wanted {wanted[0]!r}")
            plies += 1
            last_move = move
            white = not white
            if status != "none":
                break
            if plies >= max_plies:
                status = "adjudicated"
                break
        if must_mate and not (status == "checkmate" and sides[not white].engine is quorle):
            raise Failure(f"the game from {fen} ended with {status}, not with Quorle mating")
        result = {"checkmate": ("0-1" if white else "1-0")}.get(status, "1/2-1/2")
        if status == "fairymax-time":
            result = "1-0" if quorle_white else "0-1"
        for engine in (quorle, fairy):
            engine.send(f"result {result} {{{status}}}")
        q = sides[quorle_white]
        print(f"  {result} ({status}) after {plies} plies; Quorle's clock {q.left:.2f} s"
              + (f"; Quorle claimed {claim}" if claim else "")
              + (f"; {hits} of {hints} hints were played" if hard else ""), flush=True)
    except (Failure, ProcessGone):
        print("--- Quorle transcript (tail) ---\n" + quorle.tail(), file=sys.stderr)
        print("--- fairymax transcript (tail) ---\n" + fairy.tail(), file=sys.stderr)
        raise
    finally:
        fairy.close()


GAMES = [
    dict(quorle_white=True, level="level 40 0:10 0", hard=False),
    dict(quorle_white=False, level="level 0 0:05 0.2", hard=True),
    dict(quorle_white=True, level="level 40 0:10 0", hard=True,
         fen="r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 6"),
    dict(quorle_white=False, level="level 0 0:05 0.2", hard=False),
    # King and queen against king: Quorle mates and claims the win. Both
    # sides search to a fixed depth; the clocks are long enough for any load.
    dict(quorle_white=True, level="level 0 30 0", hard=True, fen="8/8/8/3k4/8/8/8/KQ6 w - - 0 1", depth=6,
         must_mate=True),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--fairymax", default=shutil.which("fairymax") or "/usr/games/fairymax")
    parser.add_argument("--referee-dir", default=HERE)
    parser.add_argument("--games", type=int, default=len(GAMES),
                        help="games to play, going round the built-in list")
    parser.add_argument("--level", help="xboard level for every game instead of the list's, e.g. 'level 0 0:02 0.05'")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    if not os.access(args.fairymax, os.X_OK):
        print(f"skipped: fairymax not found at {args.fairymax}")
        return SKIP
    if shutil.which("node") is None or not chess_js_installed(args.referee_dir):
        print("skipped: the referee needs node and chess.js (make referee)")
        return SKIP

    referee = Referee(args.referee_dir)
    quorle = LineProcess([args.engine], name="Quorle")
    try:
        quorle.send("xboard")
        _, feature = quorle.wait_for(lambda line: line.startswith("feature "), 30)
        if feature is None:
            raise Failure("Quorle printed no feature line")
        for number in range(args.games):
            game = dict(GAMES[number % len(GAMES)])
            if args.level:
                game["level"] = args.level
            play_game(quorle, referee, args, **game)
        status = quorle.close(timeout=10)
        if status != 1:
            raise Failure(f"Quorle ended with status {status} after quit")
    except (Failure, ProcessGone) as e:
        print(f"FAIL: {e}", file=sys.stderr)
        quorle.proc.kill()
        return 1
    finally:
        referee.close()
    print("all games clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
