"""Helpers shared by the game runners: a line-oriented child process with
timeouts, and a client for the chess.js referee (referee.js).

Standard library only. Usage:

    ref = Referee(referee_dir)          # directory holding referee.js and node_modules
    ref.new()                           # start position (or ref.new(fen); ref.new960(fen) for Chess960)
    fen, status = ref.move("e2e4")      # raises IllegalMove when chess.js refuses it
    ref.legal()                         # list of legal moves in coordinate text
    ref.close()
"""

import os
import queue
import subprocess
import threading
import time


class ProcessGone(Exception):
    """The child closed its output (crashed or ended)."""


class IllegalMove(Exception):
    pass


class LineProcess:
    """A child process spoken to in lines. Every line read is timestamped
    (time.monotonic()) when the reader thread receives it."""

    def __init__(self, argv, cwd=None, name=None):
        self.name = name or os.path.basename(argv[0])
        self.proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, bufsize=0)
        self.lines = queue.Queue()
        self.transcript = []  # (direction, text): '>' sent, '<' received
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        buffer = b""
        out = self.proc.stdout
        while True:
            chunk = out.read1(65536) if hasattr(out, "read1") else os.read(out.fileno(), 65536)
            if not chunk:
                break
            buffer += chunk
            while b"\n" in buffer:
                raw, buffer = buffer.split(b"\n", 1)
                text = raw.decode("latin-1").rstrip("\r")
                self.lines.put((time.monotonic(), text))
        if buffer:
            self.lines.put((time.monotonic(), buffer.decode("latin-1")))
        self.lines.put((time.monotonic(), None))  # end of output

    def send(self, line):
        self.transcript.append((">", line))
        try:
            self.proc.stdin.write((line + "\n").encode())
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            raise ProcessGone(f"{self.name}: cannot write (process gone)")
        return time.monotonic()

    def read_line(self, timeout):
        """(timestamp, line), or (None, None) on timeout. Raises ProcessGone at
        the end of the child's output."""
        try:
            stamp, line = self.lines.get(timeout=max(0.0, timeout))
        except queue.Empty:
            return None, None
        if line is None:
            self.lines.put((stamp, None))  # stay at the end for later reads
            raise ProcessGone(f"{self.name}: output ended (exit status {self.proc.poll()})")
        self.transcript.append(("<", line))
        return stamp, line

    def wait_for(self, predicate, timeout, on_line=None):
        """Reads until predicate(line) holds; returns (timestamp, line) or
        (None, None) on timeout. on_line sees every line read, the matching one
        included."""
        deadline = time.monotonic() + timeout
        while True:
            stamp, line = self.read_line(deadline - time.monotonic())
            if line is None:
                return None, None
            if on_line:
                on_line(line)
            if predicate(line):
                return stamp, line

    def pending(self):
        """Every line already received and not yet read, without waiting."""
        out = []
        while True:
            try:
                stamp, line = self.lines.get_nowait()
            except queue.Empty:
                return out
            if line is None:
                self.lines.put((stamp, None))
                return out
            self.transcript.append(("<", line))
            out.append(line)

    def exit_status(self, timeout):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def close(self, quit_line="quit", timeout=5.0):
        """Sends the quit line (if any), closes the child's input and returns
        the exit status (None if it had to be killed)."""
        try:
            if quit_line is not None and self.proc.poll() is None:
                self.send(quit_line)
        except ProcessGone:
            pass
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        status = self.exit_status(timeout)
        if status is None:
            self.proc.kill()
            self.proc.wait()
        return status

    def tail(self, count=30):
        return "\n".join(f"{d} {t}" for d, t in self.transcript[-count:])


def chess_js_installed(referee_dir):
    return os.path.isdir(os.path.join(referee_dir, "node_modules", "chess.js"))


class Referee:
    """The chess.js rules referee: one game at a time."""

    def __init__(self, referee_dir, timeout=10.0):
        script = os.path.join(referee_dir, "referee.js")
        if not chess_js_installed(referee_dir):
            raise RuntimeError(f"chess.js is not installed in {referee_dir} (run `make referee`)")
        self.timeout = timeout
        self.proc = LineProcess(["node", script], cwd=referee_dir, name="referee")

    def _ask(self, line):
        self.proc.send(line)
        _, reply = self.proc.read_line(self.timeout)
        if reply is None:
            raise RuntimeError(f"referee did not answer '{line}'")
        return reply

    def new(self, fen=None):
        reply = self._ask("new " + fen if fen else "new")
        if not reply.startswith("ok "):
            raise RuntimeError(f"referee refused position: {reply}")
        return reply[3:]

    def new960(self, fen):
        """A Chess960 game from a Shredder-FEN or X-FEN. Castling is then
        written as the king taking its own rook, and the FENs returned carry
        Shredder-FEN castling letters."""
        reply = self._ask("new960 " + fen)
        if not reply.startswith("ok "):
            raise RuntimeError(f"referee refused position: {reply}")
        return reply[3:]

    def move(self, uci):
        """Plays the move; returns (fen, status) with status one of none,
        checkmate, stalemate, insufficient, threefold, fifty."""
        reply = self._ask("move " + uci)
        if not reply.startswith("ok "):
            raise IllegalMove(f"{uci}: {reply}")
        fen, status = reply[3:].rsplit(" ", 1)
        return fen, status

    def legal(self):
        reply = self._ask("legal")
        return reply.split()[1:]

    def close(self):
        # referee.js ends at the end of its input.
        self.proc.close(quit_line=None)
