// Independent rules referee for the game tests, built on chess.js.
// Line protocol on stdin/stdout, one reply line per request:
//   new [fen]        -> "ok <fen>"           (start position when no fen)
//   move <uci>       -> "ok <fen> <status>"  or "illegal <reason>"
//                       status: none | checkmate | stalemate | insufficient | threefold | fifty
//   legal            -> "legal <uci> <uci> ..."
'use strict';
const { Chess } = require('chess.js');
const readline = require('readline');

let game = new Chess();
const rl = readline.createInterface({ input: process.stdin });

function status() {
  if (game.isCheckmate()) return 'checkmate';
  if (game.isStalemate()) return 'stalemate';
  if (game.isInsufficientMaterial()) return 'insufficient';
  if (game.isThreefoldRepetition()) return 'threefold';
  if (game.isDraw()) return 'fifty';
  return 'none';
}

rl.on('line', (line) => {
  line = line.trim();
  const space = line.indexOf(' ');
  const cmd = space < 0 ? line : line.slice(0, space);
  const arg = space < 0 ? '' : line.slice(space + 1).trim();
  try {
    if (cmd === 'new') {
      game = arg ? new Chess(arg) : new Chess();
      console.log('ok ' + game.fen());
    } else if (cmd === 'move') {
      if (!/^[a-h][1-8][a-h][1-8][qrbn]?$/.test(arg)) { console.log('illegal bad-text'); return; }
      const m = { from: arg.slice(0, 2), to: arg.slice(2, 4) };
      if (arg.length === 5) m.promotion = arg[4];
      let r = null;
      try { r = game.move(m); } catch (e) { r = null; }
      if (!r) { console.log('illegal not-a-legal-move'); return; }
      // A move without promotion letter that chess.js auto-promoted is a fault of the engine.
      if (r.promotion && arg.length !== 5) { game.undo(); console.log('illegal missing-promotion'); return; }
      console.log('ok ' + game.fen() + ' ' + status());
    } else if (cmd === 'legal') {
      console.log('legal ' + game.moves({ verbose: true }).map((x) => x.from + x.to + (x.promotion || '')).join(' '));
    } else {
      console.log('error unknown-command');
    }
  } catch (e) {
    console.log('error ' + String(e.message).replace(/\s+/g, '-'));
  }
});
