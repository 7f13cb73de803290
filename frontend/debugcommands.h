// Developer commands that both interpreters accept; each interpreter decides
// whether they may run while a search runs (perft runs on the search thread).
#pragma once

struct Engine;
struct Position;

// "eval = 0.05": the static evaluation in pawns, side to move's view.
void printEvaluation(Engine& engine);
// The Zobrist key of the Engine's board as 16 hex digits.
void printHashKey(const Engine& engine);
// The FEN of the Engine's board.
void printFen(const Engine& engine);
// The board as eight ranks of "| P |" cells between separator lines, then
// the side to move.
void printBoard(const Position& pos);
