// Independent rules referee for the game tests, built on chess.js.
// Line protocol on stdin/stdout, one reply line per request:
//   new [fen]        -> "ok <fen>"           (start position when no fen)
//   new960 <fen>     -> "ok <fen>"           Chess960 from a Shredder-FEN or X-FEN
//   move <uci>       -> "ok <fen> <status>"  or "illegal <reason>"
//                       status: none | checkmate | stalemate | insufficient | threefold | fifty
//   legal            -> "legal <uci> <uci> ..."
//
// chess.js knows standard castling only. In a Chess960 game it is given no
// castling rights at all; this file keeps them (the castling rooks' squares)
// and plays castling itself, written as the king taking its own rook. FENs
// of a Chess960 game carry Shredder-FEN castling letters, and repetitions are
// counted here with those rights as part of the position.
'use strict';
const { Chess } = require('chess.js');
const readline = require('readline');

let game = new Chess();
let chess960 = null; // Chess960 state, null in a standard game

const FILES = 'abcdefgh';
const fileOf = (sq) => FILES.indexOf(sq[0]);
const rankOf = (sq) => sq[1];
const square = (file, rank) => FILES[file] + rank;
const other = (colour) => (colour === 'w' ? 'b' : 'w');

// The board of a FEN as a map square -> piece letter.
function boardOf(fen) {
  const board = {};
  fen.split(' ')[0].split('/').forEach((row, i) => {
    let file = 0;
    for (const c of row) {
      if (c >= '1' && c <= '8') file += Number(c);
      else board[square(file++, String(8 - i))] = c;
    }
  });
  return board;
}

function boardText(board) {
  const rows = [];
  for (let rank = 8; rank >= 1; rank--) {
    let row = '', empty = 0;
    for (let file = 0; file < 8; file++) {
      const piece = board[square(file, String(rank))];
      if (!piece) { empty++; continue; }
      if (empty) row += empty;
      empty = 0;
      row += piece;
    }
    rows.push(empty ? row + empty : row);
  }
  return rows.join('/');
}

const isOwn = (piece, colour) => piece && (colour === 'w') === (piece === piece.toUpperCase());
const kingSquare = (board, colour) => Object.keys(board).find((s) => board[s] === (colour === 'w' ? 'K' : 'k'));

// Castling rights as rook squares: {w: {k: 'h1', q: null}, b: {...}}.
function readRights(board, field) {
  const rights = { w: { k: null, q: null }, b: { k: null, q: null } };
  if (field === '-') return rights;
  for (const c of field) {
    const colour = c === c.toUpperCase() ? 'w' : 'b';
    const rank = colour === 'w' ? '1' : '8';
    const king = kingSquare(board, colour);
    if (!king || rankOf(king) !== rank) throw new Error('castling-without-king-on-its-rank');
    const rook = colour === 'w' ? 'R' : 'r';
    const lower = c.toLowerCase();
    let target = null;
    if (lower === 'k' || lower === 'q') {
      // X-FEN: the outermost rook of that wing.
      const step = lower === 'k' ? 1 : -1;
      for (let f = fileOf(king) + step; f >= 0 && f < 8; f += step)
        if (board[square(f, rank)] === rook) target = square(f, rank);
    } else {
      target = square(FILES.indexOf(lower), rank);
      if (board[target] !== rook) throw new Error('castling-letter-names-no-rook');
    }
    if (!target) throw new Error('castling-right-without-rook');
    rights[colour][fileOf(target) > fileOf(king) ? 'k' : 'q'] = target;
  }
  return rights;
}

function rightsText(rights) {
  let text = '';
  for (const colour of ['w', 'b'])
    for (const wing of ['k', 'q']) {
      const rook = rights[colour][wing];
      if (rook) text += colour === 'w' ? rook[0].toUpperCase() : rook[0];
    }
  return text || '-';
}

// The FEN of the chess.js game with the Chess960 rights put in.
function fen960() {
  const fields = game.fen().split(' ');
  fields[2] = rightsText(chess960.rights);
  return fields.join(' ');
}

function positionKey960() {
  return fen960().split(' ').slice(0, 4).join(' ');
}

// The castling move of the side to move on one wing as {king, rook, kingTo,
// rookTo}, or null when it is not legal now.
function castling960(wing) {
  const colour = game.turn();
  const rook = chess960.rights[colour][wing];
  if (!rook) return null;
  const board = boardOf(game.fen());
  const king = kingSquare(board, colour);
  const rank = colour === 'w' ? '1' : '8';
  const kingTo = square(wing === 'k' ? 6 : 2, rank);
  const rookTo = square(wing === 'k' ? 5 : 3, rank);
  if (game.inCheck()) return null;
  const span = (a, b) => {
    const out = [];
    for (let f = Math.min(fileOf(a), fileOf(b)); f <= Math.max(fileOf(a), fileOf(b)); f++) out.push(square(f, rank));
    return out;
  };
  // Every square the king or the rook crosses or lands on is empty but for
  // the two of them.
  for (const s of [...span(king, kingTo), ...span(rook, rookTo)])
    if (s !== king && s !== rook && board[s]) return null;
  // The king crosses no attacked square ...
  for (const s of span(king, kingTo)) if (game.isAttacked(s, other(colour))) return null;
  const after = { ...board };
  delete after[king];
  delete after[rook];
  after[kingTo] = colour === 'w' ? 'K' : 'k';
  after[rookTo] = colour === 'w' ? 'R' : 'r';
  // ... and is not attacked where it lands (the rook has moved away).
  const fields = game.fen().split(' ');
  const probe = new Chess(`${boardText(after)} ${colour} - - 0 1`, { skipValidation: true });
  if (probe.isAttacked(kingTo, other(colour))) return null;
  return { king, rook, kingTo, rookTo, after, fields };
}

function castlingMoves960() {
  return ['k', 'q'].map(castling960).filter((c) => c).map((c) => c.king + c.rook);
}

function status960() {
  if (game.isCheckmate()) return 'checkmate';
  if (game.isStalemate() && castlingMoves960().length === 0) return 'stalemate';
  if (game.isInsufficientMaterial()) return 'insufficient';
  if ((chess960.seen.get(positionKey960()) || 0) >= 3) return 'threefold';
  if (game.isDrawByFiftyMoves()) return 'fifty';
  return 'none';
}

function move960(arg) {
  const colour = game.turn();
  const from = arg.slice(0, 2), to = arg.slice(2, 4);
  const board = boardOf(game.fen());
  const piece = board[from];
  if (piece && piece.toLowerCase() === 'k' && isOwn(piece, colour) && board[to] === (colour === 'w' ? 'R' : 'r')) {
    if (arg.length !== 4) return 'illegal bad-text';
    const wing = fileOf(to) > fileOf(from) ? 'k' : 'q';
    const c = castling960(wing);
    if (!c || c.rook !== to) return 'illegal castling-not-allowed';
    const [, , , , half, full] = c.fields;
    const next = `${boardText(c.after)} ${other(colour)} - - ${Number(half) + 1} ${Number(full) + (colour === 'b' ? 1 : 0)}`;
    game.load(next, { skipValidation: true });
    chess960.rights[colour] = { k: null, q: null };
  } else {
    const m = { from, to };
    if (arg.length === 5) m.promotion = arg[4];
    let r = null;
    try { r = game.move(m); } catch (e) { r = null; }
    if (!r) return 'illegal not-a-legal-move';
    if (r.promotion && arg.length !== 5) { game.undo(); return 'illegal missing-promotion'; }
    if (r.piece === 'k') chess960.rights[colour] = { k: null, q: null };
    for (const c of ['w', 'b'])
      for (const wing of ['k', 'q'])
        if (chess960.rights[c][wing] === from || chess960.rights[c][wing] === to) chess960.rights[c][wing] = null;
  }
  const key = positionKey960();
  chess960.seen.set(key, (chess960.seen.get(key) || 0) + 1);
  return 'ok ' + fen960() + ' ' + status960();
}

function status() {
  if (game.isCheckmate()) return 'checkmate';
  if (game.isStalemate()) return 'stalemate';
  if (game.isInsufficientMaterial()) return 'insufficient';
  if (game.isThreefoldRepetition()) return 'threefold';
  if (game.isDraw()) return 'fifty';
  return 'none';
}

const rl = readline.createInterface({ input: process.stdin });

rl.on('line', (line) => {
  line = line.trim();
  const space = line.indexOf(' ');
  const cmd = space < 0 ? line : line.slice(0, space);
  const arg = space < 0 ? '' : line.slice(space + 1).trim();
  try {
    if (cmd === 'new') {
      game = arg ? new Chess(arg) : new Chess();
      chess960 = null;
      console.log('ok ' + game.fen());
    } else if (cmd === 'new960') {
      const fields = arg.split(/\s+/);
      const rights = readRights(boardOf(arg), fields[2] || '-');
      fields[2] = '-';
      game = new Chess(fields.join(' '));
      chess960 = { rights, seen: new Map() };
      chess960.seen.set(positionKey960(), 1);
      console.log('ok ' + fen960());
    } else if (cmd === 'move') {
      if (!/^[a-h][1-8][a-h][1-8][qrbn]?$/.test(arg)) { console.log('illegal bad-text'); return; }
      if (chess960) { console.log(move960(arg)); return; }
      const m = { from: arg.slice(0, 2), to: arg.slice(2, 4) };
      if (arg.length === 5) m.promotion = arg[4];
      let r = null;
      try { r = game.move(m); } catch (e) { r = null; }
      if (!r) { console.log('illegal not-a-legal-move'); return; }
      // A move without promotion letter that chess.js auto-promoted is a fault of the engine.
      if (r.promotion && arg.length !== 5) { game.undo(); console.log('illegal missing-promotion'); return; }
      console.log('ok ' + game.fen() + ' ' + status());
    } else if (cmd === 'legal') {
      const moves = game.moves({ verbose: true }).map((x) => x.from + x.to + (x.promotion || ''));
      if (chess960) moves.push(...castlingMoves960());
      console.log('legal ' + moves.join(' '));
    } else {
      console.log('error unknown-command');
    }
  } catch (e) {
    console.log('error ' + String(e.message).replace(/\s+/g, '-'));
  }
});
