#!/bin/bash
# The real xboard GUI (native CECP, no polyglot) with Quorle under Xvfb.
#
# usage: gui.sh [ENGINE] [OUTDIR]
#   ENGINE  Quorle binary (default bin/quorle-18-linux-64 of this checkout)
#   OUTDIR  where everything goes (default /tmp/quorle-xboard-gui)
# environment: TC (xboard -tc, minutes, default 1), INC (seconds, default 0),
#   GAMES (match games, default 1; colours alternate, game 1 Quorle white),
#   PONDER (1 = ponder on for both engines, default 0),
#   PHASES ("settings game" by default; either one alone works),
#   GAME_TIMEOUT (seconds for the whole match, default 1800).
#
# Phase "settings": xboard with Quorle as engine #1, menu Engine -> Engine #1
#   Settings... opened with the mouse (xdotool), then the root window is saved
#   as OUTDIR/settings.png (and the main window before it as OUTDIR/main.png).
# Phase "game": `-mg GAMES` match Quorle (first, white in game 1) against
#   fairymax, xboard's own mate/draw detection off (-checkMates false,
#   -materialDraws false, -ruleMoves 0, -repeatsToDraw 0) so that the game ends
#   on an engine's result claim; claims are still verified (-testClaims true).
#   OUTDIR/game.pgn (the PGN), OUTDIR/game.debug (all protocol traffic),
#   OUTDIR/claims.txt (result lines sent by the engines, from the debug file).
# Exit status 0 when every phase ran; the claim found is printed at the end.
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ENGINE=$(readlink -f "${1:-$ROOT/bin/quorle-18-linux-64}")
OUT=$(mkdir -p "${2:-/tmp/quorle-xboard-gui}" && readlink -f "${2:-/tmp/quorle-xboard-gui}")
TC=${TC:-1}; INC=${INC:-0}; GAMES=${GAMES:-1}; PONDER=${PONDER:-0}
PHASES=${PHASES:-settings game}; GAME_TIMEOUT=${GAME_TIMEOUT:-1800}
XBOARD=$(command -v xboard || echo /usr/games/xboard)
FAIRYMAX=$(command -v fairymax || echo /usr/games/fairymax)
for tool in Xvfb xdotool import "$XBOARD" "$FAIRYMAX" "$ENGINE"; do
    command -v "$tool" >/dev/null || { echo "gui.sh: $tool missing (apt-get install -y xboard xvfb xdotool imagemagick fairymax)" >&2; exit 2; }
done

# A free display: no lock file and no socket.
D=60
while [ -e /tmp/.X$D-lock ] || [ -e /tmp/.X11-unix/X$D ]; do D=$((D + 1)); done
export DISPLAY=:$D
Xvfb ":$D" -screen 0 1280x1024x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
XVFB=$!
XB=
cleanup() {
    [ -n "$XB" ] && kill "$XB" 2>/dev/null
    kill "$XVFB" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.2; done

# Settings of our own, never read from or written to ~/.xboardrc.
RC="$OUT/xboardrc"; : >"$RC"
PONDER_FLAG=-xponder; [ "$PONDER" = 1 ] && PONDER_FLAG=-ponder
COMMON=(-settingsFile "$RC" -saveSettingsFile "$RC" -saveSettingsOnExit false
        -xexit -fcp "$ENGINE" -fd "$(dirname "$ENGINE")" -fn Quorle
        -firstProtocolVersion 2 "$PONDER_FLAG" -size 49)

# The window id of a mapped window whose name matches $1, waiting up to $2 s.
window() {
    local w i
    for i in $(seq $(($2 * 5))); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.2
    done
    return 1
}

settings_phase() {
    "$XBOARD" "${COMMON[@]}" -debug -nameOfDebugFile "$OUT/settings.debug" -mode EditGame \
        >"$OUT/settings.xboard.log" 2>&1 &
    XB=$!
    local main
    main=$(window 'XBoard|xboard|Quorle' 30) || { echo "gui.sh: no xboard window" >&2; return 1; }
    # Wait until the engine has answered the feature handshake (done=1).
    for _ in $(seq 100); do grep -q 'done=1' "$OUT/settings.debug" 2>/dev/null && break; sleep 0.2; done
    sleep 2
    import -window root "$OUT/main.png"
    # Menu bar: File Edit View Mode Action Engine Options Help (at -size 49
    # the Engine label is near x 272, y 14 in the main window); the Engine menu
    # reads Edit Engine List..., Load New 1st Engine..., Load New 2nd Engine...,
    # Engine #1 Settings... (near x 340, y 117). Both clicked with the mouse;
    # the positions can be overridden through the environment.
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main" 2>/dev/null
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove $((X + ${ENGINE_MENU_X:-272})) $((Y + ${ENGINE_MENU_Y:-14})) click 1
    sleep 1
    import -window root "$OUT/menu.png"
    xdotool mousemove $((X + ${SETTINGS_ITEM_X:-340})) $((Y + ${SETTINGS_ITEM_Y:-117})) click 1
    window 'Settings|settings|Options|Quorle' 10 >/dev/null
    sleep 2
    import -window root "$OUT/settings.png"
    kill "$XB" 2>/dev/null; wait "$XB" 2>/dev/null; XB=
}

game_phase() {
    rm -f "$OUT/game.pgn" "$OUT/game.debug"
    timeout "$GAME_TIMEOUT" "$XBOARD" "${COMMON[@]}" \
        -scp "$FAIRYMAX" -sd "$(dirname "$FAIRYMAX")" -sn Fairy-Max -secondProtocolVersion 2 \
        -mg "$GAMES" -tc "$TC" -inc "$INC" \
        -checkMates false -testClaims true -materialDraws false -trivialDraws false \
        -ruleMoves 0 -repeatsToDraw 0 \
        -saveGameFile "$OUT/game.pgn" -debug -nameOfDebugFile "$OUT/game.debug" -engineDebugOutput 1 \
        >"$OUT/game.xboard.log" 2>&1 &
    XB=$!
    wait "$XB"; local rc=$?; XB=
    [ "$rc" = 124 ] && echo "gui.sh: match still running after $GAME_TIMEOUT s, stopped" >&2
    # Result lines sent by an engine: "<first :" is Quorle, "<second:" fairymax.
    grep -E '<(first|second) *: *(1-0|0-1|1/2-1/2|resign|offer draw)' "$OUT/game.debug" >"$OUT/claims.txt"
    echo "== games (PGN tags and result comment):"
    grep -E '^\[(White|Black|Result) ' "$OUT/game.pgn" 2>/dev/null
    grep -oE '\{[^{}]*\} *(1-0|0-1|1/2-1/2|\*) *$' "$OUT/game.pgn" 2>/dev/null
    echo "== result claims sent by the engines (debug file; <first = Quorle, <second = fairymax):"
    cat "$OUT/claims.txt"
    if grep -q '<first' "$OUT/claims.txt"; then echo "== Quorle claimed the result itself"
    else echo "== no result claim from Quorle"; fi
}

for phase in $PHASES; do
    "${phase}_phase" || { echo "gui.sh: phase $phase failed" >&2; exit 1; }
done
echo "== output in $OUT"
