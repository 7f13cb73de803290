// Engine start-up, new game and release, the search thread, and one search
// of the game.
#include "frontend/engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/legality.h"
#include "book/book.h"
#include "book/polyglotbook.h"
#include "eval/pawns.h"
#include "search/reset.h"
#include "search/syzygy.h"
#include "search/tt.h"

namespace {

// The search thread's stack, whatever the process's stack limit: the search
// recurses up to 128 plies deep with a frame per ply.
constexpr size_t SearchThreadStack = size_t(8) << 20;

// Searches `request` with the Engine's Searcher on the calling thread.
SearchResult searchRequest(Engine& engine, const SearchRequest& request) {
    Searcher& searcher = engine.searcher;
    searcher.helpers = engine.helpers.count() > 0 ? &engine.helpers : nullptr;
    searcher.limits = request.limits;
    searcher.strength = request.strength;
    searcher.pondering = request.pondering ? 1 : 0;
    searcher.position = request.position;
    // A root the tablebases cover is played from them, not from the book.
    const Move book =
        request.consultBook && !rootInTablebases(searcher.position) ? probeBook(searcher.position) : NoMove;
    return rootSearch(searcher, searcher.position, book);
}

// Brings the helpers to the thread setting. Threads that cannot be started
// are given up: the setting becomes what runs, said in one notice. Only
// between searches, on the protocol thread (or the tool's).
void startHelpers(Engine& engine) {
    const int wanted = engine.game.threads - 1;
    const int started = engine.helpers.resize(wanted);
    if (started >= wanted) return;
    engine.game.threads = started + 1;
    char text[96];
    snprintf(text, sizeof text, "only %d of %d search threads could be started", started + 1, wanted + 1);
    if (engine.searcher.listener) engine.searcher.listener->onNotice(text);
}

// What a finished search means for the game.
void applyResult(Game& game, SearchResult& result) {
    if (result.takeBackPonderMove && game.bookPly > 0) takeBackGameMove(game);
    if (result.play) {
        playEngineMove(game, result.best);
        result.played = true;
    }
}

}  // namespace

// Value-initialised: the game and the Searcher start zeroed, then with
// their defaults.
Engine::Engine() : game(), searcher(), helpers() {
    searcher.signals = &signals;
    // The protocol thread's event loop sleeps on this pipe and on its input.
    if (pipe(donePipe) == 0) {
        for (int fd : donePipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, SearchThreadStack);
    threadStarted = pthread_create(&thread, &attributes, &Engine::threadMain, this) == 0;
    pthread_attr_destroy(&attributes);
}

void* Engine::threadMain(void* engine) {
    static_cast<Engine*>(engine)->run();
    return nullptr;
}

Engine::~Engine() {
    if (work != EngineWork::None) {
        stop(StopAbort);
        wait();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        quitThread = true;
    }
    wakeThread.notify_all();
    if (threadStarted) pthread_join(thread, nullptr);
    for (int fd : donePipe)
        if (fd >= 0) close(fd);
}

void Engine::run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wakeThread.wait(lock, [&] { return quitThread || jobReady; });
        if (quitThread) break;
        lock.unlock();
        doJob();
        lock.lock();
    }
    lock.unlock();
    if (pawnTableReady) releasePawnTable();
}

void Engine::doJob() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        jobReady = false;
    }
    // The pawn cache belongs to the thread; made at its first search.
    if (!pawnTableReady) {
        allocatePawnTable();
        pawnTableReady = true;
    }
    if (task) {
        task(signals.stop);
        task = nullptr;
    } else {
        result = searchRequest(*this, request);
    }
    std::lock_guard<std::mutex> lock(mutex);
    jobDone = true;
    jobFinished.notify_all();
    const char byte = 1;
    if (donePipe[1] >= 0 && write(donePipe[1], &byte, 1) < 0) {
        // The pipe is full only if nobody drained it: the event is there.
    }
}

void Engine::handOver() {
    if (threadStarted) wakeThread.notify_all();
    else doJob();  // no thread could be made: the caller searches
}

void Engine::start(const SearchRequest& next) {
    if (work != EngineWork::None) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        request = next;
    }
    launch(EngineWork::Search);
}

void Engine::start(const Game& from, bool pondering) {
    if (work != EngineWork::None) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        requestFromGame(request, from, pondering);
    }
    launch(EngineWork::Search);
}

void Engine::launch(EngineWork kind) {
    if (kind == EngineWork::Search) {
        // Helper threads change only between searches.
        setSearchThreads(*this, request.threads);
        if (helpers.count() != game.threads - 1) startHelpers(*this);
    }
    signals.reset();
    {
        std::lock_guard<std::mutex> lock(mutex);
        result = SearchResult{};
        jobDone = false;
        jobReady = true;
    }
    work = kind;
    handOver();
}

void Engine::startTask(std::function<void(const std::atomic<int>& stop)> next) {
    if (work != EngineWork::None) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        task = std::move(next);
    }
    launch(EngineWork::Task);
}

void Engine::stop(int code) {
    if (work == EngineWork::None) return;
    signals.raiseStop(code);
}

void Engine::ponderhit() {
    if (work == EngineWork::Search) signals.raisePonderhit();
}

bool Engine::finished() {
    std::lock_guard<std::mutex> lock(mutex);
    return jobDone;
}

void Engine::takeDoneEvent() {
    char bytes[16];
    while (donePipe[0] >= 0 && read(donePipe[0], bytes, sizeof bytes) > 0) {
    }
}

SearchResult Engine::wait() {
    if (work == EngineWork::None) return SearchResult{};
    SearchResult collected;
    {
        std::unique_lock<std::mutex> lock(mutex);
        jobFinished.wait(lock, [&] { return jobDone; });
        collected = result;
    }
    const EngineWork done = work;
    work = EngineWork::None;
    if (done == EngineWork::Search) applyResult(game, collected);
    return collected;
}

void requestFromGame(SearchRequest& request, const Game& game, bool pondering) {
    request.position = game.position;
    request.limits = game.limits;
    request.limits.moveOverhead = game.moveOverheadMs;
    request.strength = game.strength;
    request.pondering = pondering;
    request.consultBook = bookInReach(game);
    request.threads = game.threads;
}

Move probeBook(Position& root) {
    if (countLegalMoves(root) == 0) return NoMove;
    BookEntry polyglotMoves;
    const BookEntry* entry = findBookEntryFor(root, polyglotMoves);
    return entry ? chooseBookMove(*entry) : NoMove;
}

void initialise(Engine& engine, int hashSizeMb) {
    initialiseTables();

    Position& pos = engine.game.position;
    std::memset(pos.history, 0, sizeof pos.history);
    std::memset(pos.keyStack, 0, sizeof pos.keyStack);
    pos.historyCount = 0;
    pos.ply = 0;

    // Negative sizes (from an unchecked command number) ask for the smallest table.
    engine.game.hashSizeMb = hashSizeMb;
    allocateTable(hashSizeMb > 0 ? u32(hashSizeMb) : 0u);

    releasePawnTable();
    allocatePawnTable();
}

SearchLimits defaultLimits() {
    SearchLimits limits;
    limits.timeMode = MoveTimeMode;
    limits.depthLimit = 8;
    limits.maxDepth = MaxSearchDepth;
    limits.movesToGo = 40;
    limits.increment[Black] = 0;
    limits.increment[White] = 0;
    limits.nodeLimit = 2000000;
    limits.moveTime = 5000000;
    limits.clockTime[Black] = 300000.0f;
    limits.clockTime[White] = 300000.0f;
    return limits;
}

void resetSearchState(Engine& engine) {
    resetSearcher(engine.searcher);

    SearchLimits& limits = engine.game.limits;
    const i32 multiPv = limits.multiPv;
    limits = defaultLimits();
    limits.multiPv = multiPv;
    engine.game.bookPly = 0;
    engine.game.gameMoveCount = 0;

    clearTable();
}

void newGame(Engine& engine) {
    setStartPosition(engine.game);
    resetSearchState(engine);
}

void releaseEngine(Engine& engine) {
    if (engine.searching()) {
        engine.stop(StopAbort);
        engine.wait();
    }
    Searcher& searcher = engine.searcher;
    searcher.pondering = 0;
    searcher.ponderMove = 0;
    engine.game.ponder = 0;
    clearPosition(engine.game.position);
    releaseTable();
    releasePawnTable();
}

void setSearchThreads(Engine& engine, int threads) {
    if (threads < 1) threads = 1;
    if (threads > MaxSearchThreads) threads = MaxSearchThreads;
    engine.game.threads = threads;
    if (!engine.searching()) startHelpers(engine);
}

SearchResult Engine::searchHere(bool pondering) {
    if (helpers.count() != game.threads - 1) startHelpers(*this);
    // The Engine's own request: no search runs on its thread now.
    requestFromGame(request, game, pondering);
    SearchResult found = searchRequest(*this, request);
    applyResult(game, found);
    return found;
}

SearchResult rootSearch(Engine& engine, bool pondering) { return engine.searchHere(pondering); }
