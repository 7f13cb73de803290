#!/usr/bin/env node
// Match openings from a PGN file: the position after the first PLIES plies
// of games spread evenly through the file, one FEN per line, no position twice.
//
//   node openings.js GAMES.pgn PLIES COUNT > openings.epd
//
// chess.js reads the movetext, so every FEN is a legal position reached by
// legal moves; games it cannot read are skipped.
const fs = require("fs");
const { Chess } = require("chess.js");

const [file, pliesText, countText] = process.argv.slice(2);
if (!file) {
  console.error("usage: openings.js GAMES.pgn PLIES COUNT");
  process.exit(2);
}
const plies = Number(pliesText || 8);
const count = Number(countText || 100);
const games = fs.readFileSync(file, "latin1").split(/\r?\n(?=\[Event )/);
const step = Math.max(1, Math.floor(games.length / (count * 2)));
const seen = new Set();
for (let i = 0; i < games.length && seen.size < count; i += step) {
  const chess = new Chess();
  try {
    chess.loadPgn(games[i]);
  } catch (e) {
    continue;
  }
  const history = chess.history();
  if (history.length < plies + 20) continue; // skip short games and quick results
  const opening = new Chess();
  for (const san of history.slice(0, plies)) opening.move(san);
  const fen = opening.fen();
  const key = fen.split(" ").slice(0, 4).join(" ");
  if (seen.has(key)) continue;
  seen.add(key);
  console.log(fen);
}
