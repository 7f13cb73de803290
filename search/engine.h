// The one Engine: the Position, the game record, the search state and its
// per-ply arrays, and the limits. Created once on the heap;
// nothing in it is allocated during a search.
#pragma once
#include "board/position.h"
#include "eval/strength.h"
#include "search/listener.h"
#include "search/movepicker.h"
#include "search/pvline.h"
#include "search/searchlimits.h"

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
    Move bestMove = 0;
    Move ponderMove = 0;

    // Main search.
    PvLine pvLines[MaxPly] = {};
    MovePicker pickers[MaxPly] = {};
    Move killers[MaxPly][2] = {};
    i32 historyScores[ColourCount][PieceTypeCount][SquareCount] = {};
    u64 nodes = 0;
    i32 selDepth = 0;

    // Limits, and the time manager's budget and poll interval.
    SearchLimits limits;
    u32 timeLimit = 0;         // microseconds
    u32 pollInterval = 30000;
    u32 pollCounter = 0;
    // Standard input has ended: the poll no longer looks at it (it would be
    // "readable" at every check).
    i32 inputClosed = 0;

    i32 hashSizeMb = 32;
    Strength strength;  // UCI_Elo / StrengthELO

    // Opening book.
    i32 bookUsable = 1;
    i32 bookMaxPly = 0;

    NullListener nullListener;
    SearchListener* listener = &nullListener;
};
