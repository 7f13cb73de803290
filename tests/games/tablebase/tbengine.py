"""What the tablebase measurement scripts share: where the referee and the
tables are, and an engine started with or without the tables."""
import os, sys

GAMES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, GAMES)
from referee_client import LineProcess  # noqa: E402

TB = os.environ.get("QUORLE_SYZYGY_DIR", os.path.join(GAMES, "..", "..", "..", "shared", "data", "syzygy"))


def start_engine(engine, with_tables, on_line=None):
    """A UCI engine, ready; with_tables sets SyzygyPath to TB."""
    eng = LineProcess([engine], name="engine")
    eng.send("uci")
    eng.wait_for(lambda l: l == "uciok", 30)
    if with_tables:
        eng.send(f"setoption name SyzygyPath value {TB}")
    eng.send("isready")
    eng.wait_for(lambda l: l == "readyok", 60, on_line=on_line)
    return eng
