// Syzygy tablebases through Fathom (Debian's libfathom, 2019 snapshot).
//
// Workarounds for that snapshot, found by running it under valgrind:
// - tb_init("") (and "<empty>") after tables were loaded frees the table
//   paths but leaves TB_LARGEST set: the next probe reads freed memory. So
//   an empty path never reaches tb_init; unloading only stops our probes.
// - tb_free() followed by tb_init() crashes the same way: never called.
// - tb_init with a path that holds no tables, and then again with a good one,
//   is clean; so is a changed path while tables are loaded.
// - Every reload prints "munmap: ..." lines (perror) on standard error:
//   silenced around tb_init.
// - tb_probe_root_* are not safe from several threads (the library says so):
//   they run under rootMutex. tb_probe_wdl is safe (the tables are mapped
//   once under the library's own lock).
#include "search/syzygy.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "board/bitboard.h"
#include "board/position.h"
#include "search/searcher.h"
#include "search/tt.h"

#ifndef QUORLE_NO_SYZYGY
#include <tbprobe.h>
#endif

namespace {

TablebaseOptions options;
int largest = 0;                 // 0: no tables in use
char loadedPath[MaxSyzygyPathLength + 1] = "<empty>";
std::mutex rootMutex;

// Table depth recorded for a probed result: it holds at any depth, but the
// field is 9 bits of quarter plies.
constexpr int TablebaseEntryDepth = 127 * OnePly;

bool isEmptyPath(const char* path) { return path[0] == '\0' || std::strcmp(path, "<empty>") == 0; }

// A table file name: "K...vK...." with piece letters only, at most seven
// pieces, ending in .rtbw or .rtbz. Returns 'w', 'z' or 0.
char tableKind(const char* name) {
    const std::size_t n = std::strlen(name);
    if (n < 8 || std::strncmp(name + n - 5, ".rtb", 4) != 0) return 0;
    const char kind = name[n - 1];
    if (kind != 'w' && kind != 'z') return 0;
    if (name[0] != 'K') return 0;
    int pieces = 0, sides = 0;
    for (std::size_t i = 0; i < n - 5; ++i) {
        const char c = name[i];
        if (c == 'v') {
            if (++sides > 1 || name[i + 1] != 'K') return 0;
        } else if (std::strchr("KQRBNP", c) != nullptr) {
            ++pieces;
        } else {
            return 0;
        }
    }
    return sides == 1 && pieces <= MaxSyzygyProbeLimit ? kind : 0;
}

// Table files in the path's directories, each name counted once (the first
// directory that has it is the one used).
TablebaseFiles countTableFiles(const char* path) {
    std::set<std::string> wdl, dtz;
    std::string all(path);
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        const std::string dir = all.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        DIR* d = opendir(dir.c_str());
        if (d == nullptr) continue;
        while (const dirent* entry = readdir(d)) {
            const char kind = tableKind(entry->d_name);
            if (kind == 'w') wdl.insert(entry->d_name);
            else if (kind == 'z') dtz.insert(entry->d_name);
        }
        closedir(d);
    }
    TablebaseFiles files;
    files.wdl = int(wdl.size());
    files.dtz = int(dtz.size());
    return files;
}

#ifndef QUORLE_NO_SYZYGY

// The position as Fathom takes it.
struct FathomPosition {
    u64 white, black, kings, queens, rooks, bishops, knights, pawns;
    unsigned rule50, castling, ep;
    bool whiteToMove;
};

FathomPosition toFathom(const Position& pos) {
    FathomPosition f;
    f.white = pos.colourOccupied[White];
    f.black = pos.colourOccupied[Black];
    auto both = [&](int piece) { return pos.pieces[White][piece] | pos.pieces[Black][piece]; };
    f.kings = both(King);
    f.queens = both(Queen);
    f.rooks = both(Rook);
    f.bishops = both(Bishop);
    f.knights = both(Knight);
    f.pawns = both(Pawn);
    f.rule50 = pos.fiftyCount;
    f.castling = pos.castleRights;
    // The square the capturing pawn moves to: rank 6 for White, rank 3 for Black.
    f.ep = pos.epFile == 0 ? 0u : unsigned((pos.sideToMove == White ? 40 : 16) + pos.epFile - 1);
    f.whiteToMove = pos.sideToMove == White;
    return f;
}

// Some position since the last zeroing move occurred twice (the game before
// the root included): DTZ ranking must then not count on the full fifty moves.
bool repeatedSinceZeroing(const Position& pos) {
    const int first = pos.ply - pos.fiftyCount < 0 ? 0 : pos.ply - pos.fiftyCount;
    for (int i = pos.ply; i > first; --i) {
        const u64 key = i == pos.ply ? pos.hashKey : pos.keyStack[i];
        for (int j = i - 2; j >= first; j -= 2)
            if (pos.keyStack[j] == key) return true;
    }
    return false;
}

// Fathom's move against ours: from, to and promotion (1 queen .. 4 knight).
bool sameMove(TbMove tb, Move m) {
    static constexpr int PromotionOf[5] = {Empty, Queen, Rook, Bishop, Knight};
    const unsigned promotes = TB_MOVE_PROMOTES(tb);
    return int(TB_MOVE_FROM(tb)) == moveFrom(m) && int(TB_MOVE_TO(tb)) == moveTo(m) && promotes <= 4 &&
           PromotionOf[promotes] == movePromotion(m);
}

// Root ranking results; guarded by rootMutex (too large for a thread's stack).
TbRootMoves rootResults;
unsigned moveResults[TB_MAX_MOVES];

#endif

}  // namespace

TablebaseOptions& tablebaseOptions() { return options; }

int tablebaseLargest() { return largest; }

const char* tablebasePath() { return loadedPath; }

TablebaseFiles loadTablebases(const char* path) {
    TablebaseFiles files;
    largest = 0;
    if (std::strlen(path) > MaxSyzygyPathLength || isEmptyPath(path)) {
        std::snprintf(loadedPath, sizeof loadedPath, "%s", "<empty>");
        return files;
    }
    std::snprintf(loadedPath, sizeof loadedPath, "%s", path);
    files = countTableFiles(path);
#ifndef QUORLE_NO_SYZYGY
    if (files.wdl + files.dtz > 0) {
        // A reload makes the library print spurious munmap errors on standard
        // error, which a GUI would log as engine failures: silenced for the call.
        std::fflush(stderr);
        const int savedStderr = dup(2);
        const int devNull = open("/dev/null", O_WRONLY);
        if (savedStderr >= 0 && devNull >= 0) dup2(devNull, 2);
        if (tb_init(path)) largest = int(TB_LARGEST);
        if (savedStderr >= 0 && devNull >= 0) dup2(savedStderr, 2);
        if (devNull >= 0) close(devNull);
        if (savedStderr >= 0) close(savedStderr);
    }
#endif
    if (largest == 0) files = TablebaseFiles{};
    files.largest = largest;
    return files;
}

void describeTablebaseFiles(const TablebaseFiles& files, char* out, std::size_t size) {
    if (files.largest == 0)
        std::snprintf(out, size, "No tablebase files found");
    else
        std::snprintf(out, size, "Found %d WDL and %d DTZ tablebase files (up to %d pieces)", files.wdl, files.dtz,
                      files.largest);
}

int tablebaseScore(int wdl, int ply, bool rule50) {
    const int drawn = rule50 ? TbBlessedLoss : TbDraw;  // at or above: no loss
    if (wdl < drawn) return -TablebaseWinScore + ply;
    if (wdl > -drawn) return TablebaseWinScore - ply;
    return DrawScore;
}

int probeWdl(const Position& pos) {
#ifdef QUORLE_NO_SYZYGY
    (void)pos;
    return TbProbeFailed;
#else
    if (largest == 0 || pos.castleRights != 0 || pos.fiftyCount != 0 || popCount(pos.occupied) > largest)
        return TbProbeFailed;
    const FathomPosition f = toFathom(pos);
    const unsigned r = tb_probe_wdl(f.white, f.black, f.kings, f.queens, f.rooks, f.bishops, f.knights, f.pawns, 0, 0,
                                    f.ep, f.whiteToMove);
    if (r == TB_RESULT_FAILED) return TbProbeFailed;
    return int(r) - TB_DRAW;
#endif
}

bool probeTablebaseNode(Searcher& searcher, int depth, int ply, int& score) {
    const Position& pos = searcher.position;
    if (pos.castleRights != 0 || pos.fiftyCount != 0) return false;
    const int pieces = popCount(pos.occupied);
    if (pieces > searcher.tbProbeLimit) return false;
    if (pieces == searcher.tbProbeLimit && depth < searcher.tbProbeDepth) return false;
    const int wdl = probeWdl(pos);
    if (wdl == TbProbeFailed) return false;
    ++searcher.tbHits;

    // The result settles the node whatever the window: a win is worth at
    // least a tablebase win here (a mate within the tables would be worth
    // more, but the root ranks by distance to zeroing, not by the search's
    // mates), a loss at most a tablebase loss.
    const int v = tablebaseScore(wdl, ply, options.rule50);
    const int bound = v > DrawScore ? LowerBound : v < DrawScore ? UpperBound : ExactBound;
    storeEntry(pos.hashKey, NoMove, v, TablebaseEntryDepth, ply, bound);
    score = v;
    return true;
}

bool rootInTablebases(const Position& pos) {
    return largest != 0 && pos.castleRights == 0 && popCount(pos.occupied) <= largest &&
           popCount(pos.occupied) <= options.probeLimit;
}

int rankRootMovesByTablebase(Searcher& searcher, MoveEntry* list, int count) {
    searcher.tbHits = 0;
    searcher.tbRoot = false;
    searcher.tbRootScore = 0;
    searcher.tbProbeLimit = largest < options.probeLimit ? largest : options.probeLimit;
    searcher.tbProbeDepth = options.probeDepth * OnePly;
#ifdef QUORLE_NO_SYZYGY
    (void)list;
    return count;
#else
    const Position& pos = searcher.position;
    if (searcher.tbProbeLimit == 0 || !rootInTablebases(pos) || count == 0) return count;

    int rank[MoveListCapacity];
    int distance[MoveListCapacity];  // plies to the next zeroing move of a win, through this move
    bool byDtz = true;
    int bestRank = -1000000;
    int bestScore = 0;
    {
        std::lock_guard<std::mutex> lock(rootMutex);
        const FathomPosition f = toFathom(pos);
        int ok = tb_probe_root_dtz(f.white, f.black, f.kings, f.queens, f.rooks, f.bishops, f.knights, f.pawns,
                                   f.rule50, 0, f.ep, f.whiteToMove, repeatedSinceZeroing(pos), options.rule50,
                                   &rootResults);
        if (!ok) {
            byDtz = false;
            ok = tb_probe_root_wdl(f.white, f.black, f.kings, f.queens, f.rooks, f.bishops, f.knights, f.pawns,
                                   f.rule50, 0, f.ep, f.whiteToMove, options.rule50, &rootResults);
        }
        if (!ok) return count;
        for (int i = 0; i < count; ++i) distance[i] = 0;
        if (byDtz) {
            // Per move DTZ: tb_probe_root_dtz ranks every win within the
            // fifty-move counter alike.
            const unsigned root = tb_probe_root(f.white, f.black, f.kings, f.queens, f.rooks, f.bishops, f.knights,
                                                f.pawns, f.rule50, 0, f.ep, f.whiteToMove, moveResults);
            for (int i = 0; root != TB_RESULT_FAILED && i < count; ++i) {
                for (int j = 0; j < TB_MAX_MOVES && moveResults[j] != TB_RESULT_FAILED; ++j) {
                    const unsigned r = moveResults[j];
                    const TbMove asMove = TbMove(TB_GET_FROM(r) << 6 | TB_GET_TO(r) | TB_GET_PROMOTES(r) << 12);
                    if (sameMove(asMove, list[i].move) && TB_GET_WDL(r) == TB_WIN) distance[i] = int(TB_GET_DTZ(r));
                }
            }
        }
        for (int i = 0; i < count; ++i) {
            unsigned j = 0;
            while (j < rootResults.size && !sameMove(rootResults.moves[j].move, list[i].move)) ++j;
            // A move the library does not know: rank nothing rather than drop it.
            if (j == rootResults.size) return count;
            rank[i] = rootResults.moves[j].tbRank;
            if (rank[i] > bestRank) {
                bestRank = rank[i];
                bestScore = rootResults.moves[j].tbScore;
            }
        }
    }

    searcher.tbHits = u64(count);
    // Fathom scores a win as TB_VALUE_MATE - TB_MAX_MATE_PLY - 1, cursed wins
    // and blessed losses as a few centipawns.
    const int winAt = TB_VALUE_MATE - TB_MAX_MATE_PLY - 1;
    searcher.tbRootScore = bestScore >= winAt ? TablebaseWinScore - 1 : bestScore <= -winAt ? -TablebaseWinScore + 1 : 0;

    int kept = 0;
    if (searcher.limits.multiPv > 1) {
        // Every move stays, the best results first (stable: the ordering of
        // equal results is kept); the interior probes score each line.
        for (int r = 0; r < count; ++r) {
            int best = r;
            for (int i = r + 1; i < count; ++i)
                if (rank[i] > rank[best]) best = i;
            const MoveEntry entry = list[best];
            const int entryRank = rank[best];
            for (int i = best; i > r; --i) {
                list[i] = list[i - 1];
                rank[i] = rank[i - 1];
            }
            list[r] = entry;
            rank[r] = entryRank;
        }
        return count;
    }
    // A win keeps only its quickest way to the next zeroing move (ranked
    // equal by the library, the others may wander within the fifty moves).
    int nearest = 0;
    for (int i = 0; i < count; ++i)
        if (rank[i] == bestRank && distance[i] > 0 && (nearest == 0 || distance[i] < nearest)) nearest = distance[i];
    for (int i = 0; i < count; ++i)
        if (rank[i] == bestRank && (nearest == 0 || distance[i] == nearest)) list[kept++] = list[i];
    // The ranking keeps the result; the search below it only has to choose
    // well among the moves that keep it, by its own evaluation (tablebase
    // scores would make all of them look alike). With WDL ranking alone the
    // probes stay on for a win, where a conversion must be recognised.
    searcher.tbRoot = true;
    if (byDtz || bestScore <= 0) searcher.tbProbeLimit = 0;
    return kept;
#endif
}

int reportedRootScore(const Searcher& searcher, int score) {
    if (!searcher.tbRoot) return score;
    if (score >= MateThreshold || score <= -MateThreshold) return score;
    return searcher.tbRootScore;
}
