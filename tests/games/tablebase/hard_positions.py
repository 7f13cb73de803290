#!/usr/bin/env python3
"""Hard KBNK and KRK positions: random legal positions probed with Debian's
fathom, the ones with the largest DTZ kept. Half of each set is given to
Black (board mirrored, colours swapped) so both colours appear as the winner,
always with the winning side to move.

    hard_positions.py SAMPLES > hard.epd     (FEN ; material ; DTZ per line)
"""
import os, random, re, subprocess, sys

TB = os.environ.get("QUORLE_SYZYGY_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "shared", "data", "syzygy"))
FATHOM = "/usr/games/fathom"

def sq(f, r): return r * 8 + f
def fr(s): return s % 8, s // 8

def attacks(piece, s, occ):
    f, r = fr(s)
    out = set()
    if piece in "KN":
        steps = [(1,0),(-1,0),(0,1),(0,-1),(1,1),(1,-1),(-1,1),(-1,-1)] if piece == "K" else \
                [(1,2),(2,1),(-1,2),(-2,1),(1,-2),(2,-1),(-1,-2),(-2,-1)]
        for df, dr in steps:
            if 0 <= f+df < 8 and 0 <= r+dr < 8: out.add(sq(f+df, r+dr))
        return out
    dirs = [(1,0),(-1,0),(0,1),(0,-1)] if piece == "R" else [(1,1),(1,-1),(-1,1),(-1,-1)]
    for df, dr in dirs:
        x, y = f+df, r+dr
        while 0 <= x < 8 and 0 <= y < 8:
            out.add(sq(x, y))
            if sq(x, y) in occ: break
            x += df; y += dr
    return out

def fen_of(board, stm):
    rows = []
    for r in range(7, -1, -1):
        row, empty = "", 0
        for f in range(8):
            p = board.get(sq(f, r))
            if p is None: empty += 1; continue
            if empty: row += str(empty); empty = 0
            row += p
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows) + f" {stm} - - 0 1"

def random_position(pieces):
    """White has K + pieces and is to move; Black's king is not in check."""
    while True:
        squares = random.sample(range(64), 2 + len(pieces))
        board = {squares[0]: "K", squares[1]: "k"}
        for p, s in zip(pieces, squares[2:]): board[s] = p
        occ = set(board)
        if squares[1] in attacks("K", squares[0], occ): continue
        if any(squares[1] in attacks(p, s, occ) for s, p in board.items() if p in "RBN"): continue
        if "B" in pieces and "N" in pieces: pass
        return board

def dtz(fen):
    out = subprocess.run([FATHOM, f"--path={TB}", fen], capture_output=True, text=True).stdout
    wdl = re.search(r'\[WDL "(\w+)"\]', out)
    d = re.search(r'\[DTZ "(-?\d+)"\]', out)
    line = out.split("\n\n", 1)[1].split("\n", 1)[0] if "\n\n" in out else ""
    return (wdl.group(1) if wdl else None), (int(d.group(1)) if d else None), line

def mirror(board):
    """Colours swapped, board flipped top to bottom: the same position for the other side."""
    return {sq(s % 8, 7 - s // 8): p.swapcase() for s, p in board.items()}

def main():
    samples = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    random.seed(23)
    for name, pieces in (("KBNK", "BN"), ("KRK", "R")):
        found = {}
        for _ in range(samples):
            board = random_position(pieces)
            fen = fen_of(board, "w")
            wdl, d, _ = dtz(fen)
            if wdl == "Win" and d is not None: found[fen] = (d, board)
        best = sorted(found.items(), key=lambda kv: -kv[1][0])[:10]
        for i, (fen, (d, board)) in enumerate(best):
            if i % 2:
                fen = fen_of(mirror(board), "b")
                wdl2, d2, _ = dtz(fen)
                assert wdl2 == "Win" and d2 == d, (fen, wdl2, d2, d)
            print(f"{fen};{name};{d}", flush=True)

main()
