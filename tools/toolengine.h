// The engine as the tools drive it. The program lends its engine through this
// seam, so that the tools know nothing of the front end. Tool calls run once
// per position, never on a hot path.
#pragma once
#include "eval/strength.h"
#include "search/rootsearch.h"
#include "search/searcher.h"
#include "search/searchlimits.h"

struct Position;

class ToolEngine {
public:
    virtual ~ToolEngine() = default;

    // Builds every table, allocates a transposition table of `hashMb`
    // megabytes and starts a new game.
    virtual void start(int hashMb) = 0;
    // Frees the tables and clears the position (the end of a tool run).
    virtual void release() = 0;
    // The start position, fresh search state and limits, a cleared table.
    virtual void newGame() = 0;
    // Sets the position from a FEN text; false when the reader refuses it.
    virtual bool setPosition(const char* fen) = 0;
    // Searches the position from the limits and strength below; the move
    // found is played on the board.
    virtual SearchResult search() = 0;

    virtual Position& position() = 0;
    virtual Searcher& searcher() = 0;
    // The settings a search starts from.
    virtual SearchLimits& limits() = 0;
    virtual Strength& strength() = 0;
    // The size of the table allocated now, in megabytes.
    virtual int hashSizeMb() const = 0;
    // Whether a search may take its move from a loaded book.
    virtual void setBookUsable(bool usable) = 0;
    virtual bool bookUsable() const = 0;
};
