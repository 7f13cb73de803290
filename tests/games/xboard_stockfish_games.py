#!/usr/bin/env python3
"""Complete xboard games of Quorle against Stockfish, every move of both sides
checked by the chess.js referee (referee.js):

  - games from FEN positions whose kings stand on the b-, d-, f- or h-file of
    their back rank without castling rights, where a king step to the g- or
    c-file is an ordinary move;
  - Chess960 games ("variant fischerandom"), the start position given by
    setboard in Shredder-FEN or X-FEN, castling sent and expected as O-O and
    O-O-O.

The script is a small GUI: it speaks xboard to Quorle and UCI to Stockfish
(with UCI_Chess960 in Chess960 games, where it writes castling as the king
taking its own rook), keeps the clocks, and relays the moves. It fails on an
illegal move, a castling move not written as O-O / O-O-O in Chess960, a
crash, a time forfeit, an engine that stops answering, or a board that is out
of step with the referee's at the end of a game. Long games are adjudicated
drawn.

Usage: xboard_stockfish_games.py --engine PATH [--stockfish PATH] [--verbose]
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

# Latency the GUI side allows on top of Quorle's clock (pipes, scheduling on a
# busy machine); silence beyond the clock by HANG_EXTRA more is a hang.
GRACE = 0.25
HANG_EXTRA = 10.0


class Failure(Exception):
    pass


def board_of(fen):
    """square -> piece letter."""
    board = {}
    for i, row in enumerate(fen.split()[0].split("/")):
        file = 0
        for c in row:
            if c.isdigit():
                file += int(c)
            else:
                board["abcdefgh"[file] + str(8 - i)] = c
                file += 1
    return board


def own(piece, white):
    return piece is not None and piece.isupper() == white


def castling_text(fen, uci):
    """'O-O' / 'O-O-O' when the coordinate move is a king taking its own
    rook in the position of the FEN, else None."""
    board = board_of(fen)
    white = fen.split()[1] == "w"
    piece, target = board.get(uci[:2]), board.get(uci[2:4])
    if piece in ("K", "k") and own(piece, white) and target in ("R", "r") and own(target, white):
        return "O-O" if uci[2] > uci[0] else "O-O-O"
    return None


def castling_move(fen, text):
    """The king-takes-rook coordinate move of 'O-O' / 'O-O-O' from the castling
    letters (Shredder-FEN) of the referee's FEN; None without that right."""
    board = board_of(fen)
    fields = fen.split()
    white = fields[1] == "w"
    king = next(s for s, p in board.items() if p == ("K" if white else "k"))
    rank = king[1]
    for letter in fields[2]:
        if letter == "-" or letter.isupper() != white:
            continue
        rook = letter.lower() + rank
        if (text == "O-O") == (rook[0] > king[0]):
            return king + rook
    return None


class Stockfish:
    def __init__(self, path, skill):
        self.proc = LineProcess([path], name="stockfish")
        self.proc.send("uci")
        if self.proc.wait_for(lambda l: l == "uciok", 20)[1] is None:
            raise Failure("stockfish: no uciok")
        for name, value in (("Threads", 1), ("Hash", 16), ("Skill Level", skill)):
            self.proc.send(f"setoption name {name} value {value}")

    def new_game(self, chess960):
        self.proc.send(f"setoption name UCI_Chess960 value {'true' if chess960 else 'false'}")
        self.proc.send("ucinewgame")
        self.proc.send("isready")
        if self.proc.wait_for(lambda l: l == "readyok", 20)[1] is None:
            raise Failure("stockfish: no readyok")

    def best_move(self, start_fen, moves, movetime_ms):
        self.proc.send(f"position fen {start_fen}" + (" moves " + " ".join(moves) if moves else ""))
        self.proc.send(f"go movetime {movetime_ms}")
        _, line = self.proc.wait_for(lambda l: l.startswith("bestmove"), 30)
        if line is None:
            raise Failure("stockfish: no bestmove")
        return line.split()[1]


def play_game(quorle, stockfish, referee, args, *, fen, chess960, quorle_white, level, hard, max_plies=140):
    label = (f"{'Chess960' if chess960 else 'FEN start'} {fen}, Quorle {'white' if quorle_white else 'black'}, "
             f"{level}, {'pondering' if hard else 'no pondering'}")
    print(f"game: {label}", flush=True)
    current = referee.new960(fen) if chess960 else referee.new(fen)
    if current.split()[1] != "w":
        raise Failure("games start with White to move")
    stockfish.new_game(chess960)

    quorle.send("new")
    if chess960:
        quorle.send("variant fischerandom")
    quorle.send("random")
    quorle.send(level)
    quorle.send("post")
    quorle.send("hard" if hard else "easy")
    quorle.send("setboard " + fen)

    _, base_minutes, increment = level.split()[1:]
    minutes, seconds = (base_minutes.split(":") + ["0"])[:2]
    clock = int(minutes) * 60 + int(seconds)  # Quorle's seconds left
    stockfish_clock = clock
    increment = float(increment)

    moves = []           # coordinate moves for Stockfish and the referee
    last_for_quorle = None
    castlings = {"Quorle": 0, "stockfish": 0}
    hints = hits = 0
    status = "none"
    white = True
    while True:
        if white == quorle_white:
            quorle.send(f"time {max(0, int(clock * 100))}")
            quorle.send(f"otim {max(0, int(stockfish_clock * 100))}")
            quorle.send(last_for_quorle if last_for_quorle else "go")
            started = time.monotonic()
            text = None
            while text is None:
                deadline = started + clock + GRACE + HANG_EXTRA
                stamp, line = quorle.read_line(deadline - time.monotonic())
                if line is None:
                    raise Failure(f"Quorle hangs: no move within its clock ({clock:.2f} s left) at ply {len(moves)}")
                if line.startswith("move "):
                    text = line.split()[1]
                elif line.startswith("Hint: "):
                    hints += 1
                    hits += line.split()[1] == last_for_quorle
            clock -= stamp - started
            if clock < -GRACE:
                raise Failure(f"Quorle lost on time at ply {len(moves)}: over by {-clock:.3f} s")
            clock += increment
            if text.startswith("O-O"):
                if not chess960:
                    raise Failure(f"Quorle wrote {text} in a standard game")
                uci = castling_move(current, text)
                if uci is None:
                    raise Failure(f"Quorle castled ({text}) without the right, ply {len(moves)}")
                castlings["Quorle"] += 1
            else:
                uci = text
                if chess960 and castling_text(current, uci):
                    raise Failure(f"Quorle wrote castling as {uci}, not O-O / O-O-O, ply {len(moves)}")
            who = "Quorle"
        else:
            started = time.monotonic()
            uci = stockfish.best_move(fen, moves, args.stockfish_ms)
            stockfish_clock -= time.monotonic() - started
            stockfish_clock = max(stockfish_clock, 1.0) + increment
            text = castling_text(current, uci) if chess960 else None
            if text:
                castlings["stockfish"] += 1
            last_for_quorle = text or uci
            who = "stockfish"
        try:
            current, status = referee.move(uci)
        except IllegalMove as e:
            raise Failure(f"{who} played an illegal move at ply {len(moves)}: {e}")
        if args.verbose:
            print(f"  {len(moves):3d} {who:9s} {uci:6s} {text or ''}", flush=True)
        moves.append(uci)
        white = not white
        if status != "none":
            break
        if len(moves) >= max_plies:
            status = "adjudicated"
            break

    result = {"checkmate": ("0-1" if white else "1-0")}.get(status, "1/2-1/2")
    if white == quorle_white:
        # The game ended on Stockfish's move: Quorle gets it, as from a GUI,
        # without being asked to answer.
        quorle.send("force")
        quorle.send(last_for_quorle)
    quorle.send(f"result {result} {{{status}}}")
    # Quorle's board must be the referee's: a desynchronised game shows here.
    quorle.send("printFEN")
    pong = f"pong {len(moves)}"
    quorle.send(f"ping {len(moves)}")
    lines = []
    while True:
        _, line = quorle.read_line(10)
        if line is None:
            raise Failure("Quorle does not answer ping after the game")
        if line == pong:
            break
        lines.append(line)
    fens = [l for l in lines if len(l.split()) >= 4 and l.count("/") == 7]
    if not fens or fens[-1].split()[:2] != current.split()[:2]:
        raise Failure(f"Quorle's board {fens[-1] if fens else '?'} is not the game's {current}")
    print(f"  {result} ({status}) after {len(moves)} plies; Quorle's clock {clock:.2f} s; castling by Quorle "
          f"{castlings['Quorle']}, by stockfish {castlings['stockfish']}"
          + (f"; {hits} of {hints} hints were played" if hard else ""), flush=True)
    print("  moves: " + " ".join(moves), flush=True)


LEVEL = "level 0 0:05 0.1"

GAMES = [
    # Kings on f1 and d8, White's rooks at home: f1g1 and d8c8 are king steps.
    dict(fen="r1bk1bnr/ppp2ppp/2n5/4p3/2B1P3/5N2/PPP2PPP/RNB2K1R w - - 0 7", chess960=False,
         quorle_white=True, level=LEVEL, hard=False),
    # Kings on b1 and h8.
    dict(fen="r1bq1r1k/pppp1ppp/1bn2n2/4p3/2B1P3/2NPBN2/PPP1QPPP/1K1R3R w - - 0 9", chess960=False,
         quorle_white=False, level=LEVEL, hard=True),
    # Chess960: king f1 can castle short at once (king and rook swap squares).
    dict(fen="qnrbbkrn/pppppppp/8/8/8/8/PPPPPPPP/QNRBBKRN w GCgc - 0 1", chess960=True,
         quorle_white=True, level=LEVEL, hard=False),
    # X-FEN letters; king b1 between rooks a1 and h1.
    dict(fen="rknbbqnr/pppppppp/8/8/8/8/PPPPPPPP/RKNBBQNR w KQkq - 0 1", chess960=True,
         quorle_white=False, level=LEVEL, hard=True),
    dict(fen="nrbkqbrn/pppppppp/8/8/8/8/PPPPPPPP/NRBKQBRN w GBgb - 0 1", chess960=True,
         quorle_white=True, level=LEVEL, hard=True),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--stockfish", default=shutil.which("stockfish") or "/usr/games/stockfish")
    parser.add_argument("--skill", type=int, default=3, help="Stockfish Skill Level")
    parser.add_argument("--stockfish-ms", type=int, default=50, help="Stockfish time per move")
    parser.add_argument("--referee-dir", default=HERE)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    if not os.access(args.stockfish, os.X_OK):
        print(f"skipped: stockfish not found at {args.stockfish}")
        return SKIP
    if shutil.which("node") is None or not chess_js_installed(args.referee_dir):
        print("skipped: the referee needs node and chess.js (make referee)")
        return SKIP

    referee = Referee(args.referee_dir)
    quorle = LineProcess([args.engine], name="Quorle")
    stockfish = None
    failed = False
    try:
        quorle.send("xboard")
        quorle.send("protover 2")
        _, feature = quorle.wait_for(lambda line: line.startswith("feature "), 30)
        if feature is None:
            raise Failure("Quorle printed no feature line")
        if "fischerandom" not in feature:
            raise Failure(f"Quorle does not announce fischerandom: {feature}")
        stockfish = Stockfish(args.stockfish, args.skill)
        for game in GAMES:
            play_game(quorle, stockfish, referee, args, **game)
        status = quorle.close(timeout=10)
        if status != 1:
            raise Failure(f"Quorle ended with status {status} after quit")
    except (Failure, ProcessGone) as e:
        failed = True
        print(f"FAIL: {e}", file=sys.stderr)
        print("--- Quorle transcript (tail) ---\n" + quorle.tail(), file=sys.stderr)
        quorle.proc.kill()
    finally:
        if stockfish:
            stockfish.proc.close()
        referee.close()
    if failed:
        return 1
    print("all games clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
