// The one Engine: the Position, the game record, the search state and its
// per-ply arrays, the limits, and the perft state. Created once on the heap;
// nothing in it is allocated during a search.
#pragma once
#include "board/position.h"
#include "frontend/listener.h"
#include "search/movepicker.h"
#include "search/pvline.h"
#include "tools/perftstate.h"

struct GameMove {
    Move move;
    char text[8];  // scratch for the move's long text
};
constexpr int GameRecordCapacity = 512;

struct Engine {
    Position position;

    // Game record.
    i32 chess960 = 0;          // castling written and read as king takes own rook
    i32 castleAsText = 0;      // castling written as O-O / O-O-O (xboard's Chess960)
    i32 bookPly = 0;
    GameMove gameMoves[GameRecordCapacity] = {};
    i32 gameMoveCount = 0;

    // Root search.
    MoveEntry rootCandidates[MoveListCapacity] = {};
    u32 rootCandidateCount = 0;
    PvRecord pvRecords[MaxMultiPv] = {};
    Move excludedMoves[MaxMultiPv] = {};
    i32 excludedCount = 0;
    i32 rootOutcome = 0;       // 0 normal, 1 one root move searched, 2 none
    i32 completedDepth = 0;
    u32 searchCount = 0;       // searches since new game
    i32 verbose = 0;
    i32 suiteMode = 0;
    u64 startTime = 0;         // microseconds, wall clock
    i32 searching = 0;
    i32 stopCode = 0;          // StopCode
    i32 pondering = 0;
    i32 ponderOption = 0;
    i32 multiPv = 1;
    Move bestMove = 0;
    Move ponderMove = 0;

    // Main search.
    PvLine pvLines[MaxPly] = {};
    MovePicker pickers[MaxPly] = {};
    Move killers[MaxPly][2] = {};
    i32 historyScores[ColourCount][PieceTypeCount][SquareCount] = {};
    u64 nodes = 0;
    i32 selDepth = 0;

    // Limits (time manager).
    i32 timeMode = MoveTimeMode;
    u32 moveTime = 5000000;    // microseconds
    u64 nodeLimit = 2000000;
    i32 depthLimit = 0;        // plies, TimeMode 0
    i32 maxDepth = 127;        // plies, every other mode
    i32 movesToGo = 40;
    float clockTime[ColourCount] = {0, 0};  // milliseconds
    i32 increment[ColourCount] = {0, 0};    // milliseconds
    u32 timeLimit = 0;         // microseconds
    u32 pollInterval = 30000;
    u32 pollCounter = 0;
    // Standard input has ended: the poll no longer looks at it (it would be
    // "readable" at every check).
    i32 inputClosed = 0;

    i32 hashSizeMb = 32;

    // Opening book.
    i32 bookUsable = 1;
    i32 bookMaxPly = 0;

    NullListener nullListener;
    SearchListener* listener = &nullListener;

    PerftState perft = {};
};
