#!/usr/bin/env python3
"""Complete UCI games of the engine against Stockfish, every move of both
sides checked by the chess.js referee.

A game fails the test when the engine under test plays an illegal move (or
names an illegal ponder move), crashes, oversteps its clock, answers a go with
no bestmove or with two, or hangs. The engine's clock is kept here the way a
GUI keeps it: it runs from the go (or the ponderhit) to the bestmove line.

    uci_games.py --engine bin/quorle-18-linux-64 --referee-dir tests/games
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from referee_client import IllegalMove, LineProcess, ProcessGone, Referee  # noqa: E402


class GameFailure(Exception):
    pass


class Clock:
    """Remaining time in milliseconds; base plus increment, or a number of
    moves per control (the base is added again after each control)."""

    def __init__(self, base_ms, inc_ms=0, moves_per_control=0):
        self.base = base_ms
        self.inc = inc_ms
        self.per_control = moves_per_control
        self.left = float(base_ms)
        self.moves = 0

    def moves_to_go(self):
        if not self.per_control:
            return 0
        return self.per_control - self.moves % self.per_control

    def spend(self, ms):
        self.left -= ms
        over = self.left < 0
        self.moves += 1
        self.left += self.inc
        if self.per_control and self.moves % self.per_control == 0:
            self.left += self.base
        return over


def bestmove_parts(line):
    words = line.split()
    move = words[1] if len(words) > 1 else ""
    ponder = words[3] if len(words) > 3 and words[2] == "ponder" else None
    return move, ponder


class UciPlayer:
    def __init__(self, argv, name, options):
        self.name = name
        self.proc = LineProcess(argv, name=name)
        self.proc.send("uci")
        if self.proc.wait_for(lambda l: l == "uciok", 20)[1] is None:
            raise GameFailure(f"{name}: no uciok\n{self.proc.tail()}")
        for key, value in options:
            self.proc.send(f"setoption name {key} value {value}")
        self.sync()

    def sync(self, timeout=20):
        """isready/readyok; any bestmove line seen meanwhile is a stray answer."""
        self.proc.send("isready")
        stray = []
        _, line = self.proc.wait_for(lambda l: l == "readyok", timeout,
                                     on_line=lambda l: stray.append(l) if l.startswith("bestmove") else None)
        if line is None:
            raise GameFailure(f"{self.name}: no readyok\n{self.proc.tail()}")
        if stray:
            raise GameFailure(f"{self.name}: bestmove without a go: {stray}\n{self.proc.tail()}")

    def check_no_stray_answer(self):
        stray = [l for l in self.proc.pending() if l.startswith("bestmove")]
        if stray:
            raise GameFailure(f"{self.name}: more than one bestmove for one go: {stray}\n{self.proc.tail()}")

    def await_bestmove(self, timeout):
        """(timestamp, move, ponder) of the next bestmove line."""
        stamp, line = self.proc.wait_for(lambda l: l.startswith("bestmove"), timeout)
        if line is None:
            raise GameFailure(f"{self.name}: no bestmove within {timeout:.1f} s (hang)\n{self.proc.tail()}")
        move, ponder = bestmove_parts(line)
        return stamp, move, ponder

    def close(self):
        status = self.proc.close()
        return status


def go_line_for(side, clocks, ponder=False):
    white, black = clocks
    extra = " ponder" if ponder else ""
    line = f"go{extra} wtime {max(0, int(white.left))} btime {max(0, int(black.left))}"
    if white.inc or black.inc:
        line += f" winc {white.inc} binc {black.inc}"
    mine = clocks[side]
    if mine.per_control:
        line += f" movestogo {mine.moves_to_go()}"
    return line


def position_line(start_fen, moves):
    """The position command for a game from the start position (start_fen
    None) or from a FEN."""
    line = f"position fen {start_fen}" if start_fen else "position startpos"
    return line + (" moves " + " ".join(moves) if moves else "")


def play_game(args, referee, engine_white, clock_setting, ponder, max_plies, log, start_fen=None, threads=1):
    """One game; returns the result text. Raises GameFailure on a fault of the
    engine under test. A game from a FEN starts with White to move."""
    base, inc, per_control = clock_setting
    clocks = [Clock(base, inc, per_control), Clock(base, inc, per_control)]  # index 0 White, 1 Black
    engine_side = 0 if engine_white else 1
    options = [("Hash", 16), ("Ponder", "true" if ponder else "false"), ("Threads", threads)]
    engine = UciPlayer([args.engine], "quorle", options)
    sf_options = [("Threads", 1), ("Hash", 16), ("Skill Level", args.skill)]
    opponent = UciPlayer([args.stockfish], "stockfish", sf_options)
    for p in (engine, opponent):
        p.proc.send("ucinewgame")
        p.sync()
    if start_fen:
        if referee.new(start_fen).split()[1] != "w":
            raise GameFailure("games start with White to move")
    else:
        referee.new()
    moves = []
    result = None
    margin_ms = args.margin
    pondering_on = None  # the ponder move the engine is thinking on, or None
    ponder_stats = {"hit": 0, "miss": 0}

    def ref_move(move, who):
        try:
            return referee.move(move)
        except IllegalMove as e:
            raise GameFailure(f"{who} played an illegal move {e} after {' '.join(moves)}")

    try:
        while result is None:
            side = len(moves) % 2  # 0 White to move
            if len(moves) >= max_plies:
                result = "1/2-1/2 {adjudicated: move limit}"
                break
            if side == engine_side:
                clock = clocks[side]
                if pondering_on is not None and moves and moves[-1] == pondering_on:
                    ponder_stats["hit"] += 1
                    start = engine.proc.send("ponderhit")
                else:
                    if pondering_on is not None:
                        # Ponder miss: stop, and the one answer to the ponder go is discarded.
                        ponder_stats["miss"] += 1
                        engine.proc.send("stop")
                        engine.await_bestmove(5.0)
                    engine.check_no_stray_answer()
                    engine.proc.send(position_line(start_fen, moves))
                    start = engine.proc.send(go_line_for(side, clocks))
                pondering_on = None
                stamp, move, ponder_move = engine.await_bestmove(clock.left / 1000.0 + 5.0)
                used = (stamp - start) * 1000.0
                if clock.left + margin_ms - used < 0:
                    raise GameFailure(f"quorle lost on time: {used:.0f} ms used with {clock.left:.0f} ms left "
                                      f"at ply {len(moves) + 1}\n{engine.proc.tail()}")
                clock.spend(used)
                fen, status = ref_move(move, "quorle")
                moves.append(move)
                if status != "none":
                    result = status
                    break
                if ponder_move:
                    if ponder_move not in referee.legal():
                        raise GameFailure(f"quorle named an illegal ponder move {ponder_move} after {' '.join(moves)}")
                    if ponder:
                        pondering_on = ponder_move
                        engine.proc.send(position_line(start_fen, moves + [ponder_move]))
                        engine.proc.send(go_line_for(engine_side, clocks, ponder=True))
            else:
                opponent.check_no_stray_answer()
                opponent.proc.send(position_line(start_fen, moves))
                opponent.proc.send(f"go movetime {args.opponent_ms}")
                _, move, _ = opponent.await_bestmove(30.0)
                fen, status = ref_move(move, "stockfish")
                moves.append(move)
                if status != "none":
                    result = status
                    break
        if pondering_on is not None:
            # The game ended on the opponent's move while the engine pondered.
            engine.proc.send("stop")
            engine.await_bestmove(5.0)
        engine.sync()
    except ProcessGone as e:
        raise GameFailure(f"{e}\n{engine.proc.tail()}")
    finally:
        status_e = engine.close()
        opponent.close()
    if status_e != args.quit_status:
        raise GameFailure(f"quorle ended with status {status_e} after quit")
    if result == "checkmate":
        winner = "quorle" if (len(moves) - 1) % 2 == engine_side else "stockfish"
        result = f"{winner} mates"
    log(f"  {len(moves)} plies, {result}; quorle clock left {clocks[engine_side].left:.0f} ms"
        + (f"; ponder hits {ponder_stats['hit']}, misses {ponder_stats['miss']}" if ponder else ""))
    log("  moves: " + " ".join(moves))
    return result


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--referee-dir", default=here)
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--skill", type=int, default=3, help="Stockfish Skill Level")
    parser.add_argument("--opponent-ms", type=int, default=100, help="Stockfish time per move")
    parser.add_argument("--margin", type=float, default=25.0, help="ms of pipe latency forgiven per move")
    parser.add_argument("--max-plies", type=int, default=240)
    parser.add_argument("--quit-status", type=int, default=1, help="exit status expected after quit")
    parser.add_argument("--quick", action="store_true", help="one short game only")
    args = parser.parse_args()

    if not os.path.exists(args.stockfish):
        print(f"stockfish not found at {args.stockfish}: skipped")
        return 77
    referee = Referee(args.referee_dir)

    # (description, engine plays White, (base ms, increment ms, moves per control), ponder, start FEN,
    #  search threads)
    games = [
        ("10s + 0.1s, quorle White", True, (10000, 100, 0), False, None, 1),
        ("5s / 40 moves, quorle Black, pondering", False, (5000, 0, 40), True, None, 1),
        ("10s + 0.1s, quorle Black, pondering, 2 threads", False, (10000, 100, 0), True, None, 2),
        # Kings on their back rank off the e-file, no castling rights: a king
        # step to the g- or c-file is an ordinary move (f1g1, d8c8, h8g8).
        ("from a FEN, kings f1 and g8, 4s + 0.05s, quorle White", True, (4000, 50, 0), False,
         "6k1/5p2/p5p1/P6p/1n6/1r1P2P1/1B3P1P/1R3K2 w - - 3 34", 1),
        ("from a FEN, kings f1 and f8, 4s + 0.05s, quorle Black, pondering", False, (4000, 50, 0), True,
         "rnbq1k1r/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1K1R w - - 4 5", 1),
    ]
    if args.quick:
        games = games[1:2]
    failures = 0
    started = time.monotonic()
    for description, engine_white, clock_setting, ponder, start_fen, threads in games:
        print(f"game: {description}", flush=True)
        try:
            play_game(args, referee, engine_white, clock_setting, ponder, args.max_plies,
                      lambda text: print(text, flush=True), start_fen, threads)
        except GameFailure as e:
            failures += 1
            print(f"  FAILED: {e}", flush=True)
    referee.close()
    print(f"{len(games) - failures} of {len(games)} games without fault, {time.monotonic() - started:.0f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
