// The xboard (CECP) command interpreter and its search-output listener.
#pragma once
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "frontend/application.h"
#include "frontend/protocol.h"
#include "search/pvline.h"
#include "search/searchlimits.h"

struct Engine;
struct PvLine;

ProtocolHandler* createXboardProtocol(Engine& engine, Application& app);

struct SearchResult;

// Shows the search's lines as thinking output (on the search thread).
class XboardListener : public ProtocolListener {
public:
    void onPvLine(int depth, const PvLine& pv, u64 nodes, int selDepth, int bound, double elapsedMicros) override;
    void onMultiPvLine(int index, int depth, const PvLine& pv, u64 nodes, int selDepth, int bound,
                       double elapsedMicros) override;
    void onNotice(const char* text) override;

    // Called on the protocol thread. A ponder search's lines show the move it
    // expects first (`expected`; "" for any other search), so that the GUI
    // reads them from its own position.
    void searchStarting(const char* expected);
    // Ponder hit: the search goes on as the engine's own.
    void ponderHit();
    // The opponent's move made the running ponder search pointless: none of
    // its lines may follow that move.
    void silence();
    // After a ponder hit: when no line has come since, prints the last one
    // again (without the expected move, which is now the game's), or one
    // made from the result when the search printed none.
    void repeatLastLineAfterHit(const SearchResult& result);

private:
    void printThinking(int depth, const PvLine& pv, u64 nodes, double elapsedMicros);

    static constexpr size_t LineCapacity = PvCapacity * 6 + 64;
    std::mutex lineMutex;  // the fields below, between the search and protocol threads
    char expectedText[8] = {};
    bool silenced = false;
    bool linePrintedSinceHit = false;
    char lastLine[LineCapacity] = {};
};

// Where the exchange with xboard stands.
//   Idle             no search for the game, no analysis
//   Thinking         a search for the engine's own move, queued or running
//   Pondering        a ponder search, queued or running; its hint move stands
//                    on the board and in the game record
//   PonderMissed     the opponent played another move than the hint: the
//                    ponder search is being stopped, and that move, held in
//                    pendingMove, is answered once the search has unwound
//   Analysing        analysis mode: a search follows the GUI's moves until exit
//   LeavingAnalysis  analysis mode has ended while its search still unwinds;
//                    the limits from before it are restored at its end
//   NewGamePending   "new" came during a search: it is being aborted, and
//                    the new game is set up once it has unwound
enum class XboardState { Idle, Thinking, Pondering, PonderMissed, Analysing, LeavingAnalysis, NewGamePending };

class XboardProtocol : public ProtocolHandler {
public:
    XboardProtocol(Engine& e, Application& a) : ProtocolHandler(e, a) { options.notePrefix = "# "; }
    void attach() override;
    int handleCommand(const char* line) override;
    void endOfInput() override;
    void searchFinished() override;

    XboardListener listener;

    i32 forceMode = 0;
    i32 firstGoDone = 0;
    char pendingMove[8] = {};  // opponent's move that missed the ponder move
    // The opponent's reply the last move expects (the "Hint:"), which a
    // ponder search has played on the board; NoMove when none is expected.
    Move hintMove = NoMove;
    bool ponderHitSearch = false;  // the running search began as a ponder search and was hit
    std::atomic<i32> postThinking{1};  // read by the listener on the search thread
    i32 moveCount = 0;         // move lines received since xboard or new
    // The time control: moves left to the next control and moves per control
    // (0: the base time is for the rest of the game).
    i32 movesLeft = 0;
    i32 movesPerControl = 0;

    // --- state beyond the protocol fields ---

    // "time" and "otim" give the engine's and the opponent's clock; they are
    // applied when a search starts, "time" to the colour the engine then plays.
    float engineClockMs = 0;
    float opponentClockMs = 0;
    bool engineClockSet = false;
    bool opponentClockSet = false;

    // Pings held until the engine has moved (bounded: more are answered at once).
    static constexpr size_t PendingPongCapacity = 16;
    std::vector<int> pendingPongs;
    // The position after the engine's last game move (its key) and the reply
    // that move's search expected: the answer to "hint" there.
    u64 answerKey = 0;
    Move answerPonder = NoMove;

    // exclude / include: the root moves a search of the position rootSetKey
    // may play, when rootRestricted (else every move).
    bool rootRestricted = false;
    u64 rootSetKey = 0;
    i32 rootSetCount = 0;
    Move rootSet[MaxRootMoves] = {};

    // "memory": the megabytes the whole program may use (0: not given).
    i64 memoryMb = 0;

    XboardState state = XboardState::Idle;
    // setboard was given a position the engine refuses: every move is
    // illegal until the next new, edit or setboard.
    bool positionRefused = false;
    i32 timeModeBeforeAnalysis = 0;

    bool searchQueued = false;     // the search the state names starts once the running one has been collected
    bool inSearchLoop = false;     // acting on a finished search: a search asked for meanwhile is only queued
    bool silentEnd = false;        // the running search was aborted to apply a command; its end prints nothing

    // Commands that change the position while a search runs wait here until
    // the search has been stopped and collected; a GUI sends at most one at
    // a time.
    static constexpr int DeferredCapacity = 16;
    std::deque<std::string> deferred;

    // Enter this state and start its search after the current one has
    // been collected, or at once when none runs.
    void startSearch(XboardState next);
    // The running ponder search left its hint move on the board; take it back.
    void takeBackHintMove();
    // New game in the interpreter's terms (after the Engine's own newGame).
    void resetGameState();
    // The one place that acts on a finished search: announces and plays
    // the move, or starts the follow-up search.
    void searchEnded(const SearchResult& result);

private:
    void launchQueued();
    void deferAndAbort(const char* line);
    void applyClocks();
    void startUp();
    void handleMove(const char* line);
    void handleLevel(const char* args);
    void handleUndo(int count);
    void handleNew();
    void handleSetboard(const char* fen);
    void handlePing(const char* line);
    void handleRootSet(const char* line);
    void handleHint();
    // The table gets what the "memory" total leaves after the rest.
    void sizeTableForMemory();
    void handleGo();
    void handleAnalyze();
    void leaveAnalysis();
    void forgetPonderExpectation();
    void setChess960(bool on);
    bool searchRunning() const;
    // Pondering allowed (hard) and the GUI still there.
    bool ponderWanted() const;
    bool ponderSearch() const { return state == XboardState::Pondering || state == XboardState::PonderMissed; }
    bool analysisSearch() const { return state == XboardState::Analysing || state == XboardState::LeavingAnalysis; }
};
