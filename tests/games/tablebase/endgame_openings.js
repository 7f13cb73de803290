#!/usr/bin/env node
// Endgame match openings from a PGN file: for games spread evenly through the
// file, the first position after a capture with 5 to 8 pieces (kings
// included) where the game is not over; one FEN per line, no position twice.
//
//   NODE_PATH=tests/games/node_modules node endgame_openings.js GAMES.pgn COUNT > endgames.epd
const fs = require("fs");
const { Chess } = require("chess.js");

const [file, countText] = process.argv.slice(2);
if (!file) {
  console.error("usage: endgame_openings.js GAMES.pgn COUNT");
  process.exit(2);
}
const count = Number(countText || 100);
const games = fs.readFileSync(file, "latin1").split(/\r?\n(?=\[Event )/);
const pieces = (fen) => fen.split(" ")[0].replace(/[^a-zA-Z]/g, "").length;
// Pass 1: every game's candidate; pass 2: take COUNT of them spread evenly.
const candidates = [];
const seen = new Set();
for (const text of games) {
  const chess = new Chess();
  try {
    chess.loadPgn(text);
  } catch (e) {
    continue;
  }
  const replay = new Chess();
  for (const move of chess.history({ verbose: true })) {
    replay.move(move.san);
    if (!move.captured) continue;
    const fen = replay.fen();
    const n = pieces(fen);
    if (n < 5 || n > 8) continue;
    if (replay.isGameOver()) continue;
    const key = fen.split(" ").slice(0, 4).join(" ");
    if (!seen.has(key)) {
      seen.add(key);
      candidates.push(fen);
    }
    break;
  }
}
const step = candidates.length / count;
for (let i = 0; i < count && i < candidates.length; i++)
  console.log(candidates[Math.floor(i * step)]);
console.error(`${candidates.length} candidates, ${Math.min(count, candidates.length)} written`);
