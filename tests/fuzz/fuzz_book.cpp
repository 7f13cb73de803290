// Book bytes loaded from memory in every book format the program reads, then
// probed: a refused book is empty; a loaded own-format one is sorted by key
// with one entry per key and at most 16 moves each, every entry is found
// again by its key, a weighted choice returns one of the entry's moves (or
// none when the weights add up to 0); in either format, following the book
// from the start position finds only legal moves (Polyglot entries) and
// leaves the position as it was.
//
// Mutated bytes are seldom a Polyglot book the reader accepts (whole entries
// in key order, promotion codes up to 4), so each input is also given to it
// put in order: cut to whole entries, sorted by key, promotion codes folded
// into range. The counts of inputs that loaded and found a move go to
// standard error at exit.
#include <algorithm>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "book/polyglotbook.h"
#include "frontend/engine.h"
#include "frontend/game.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct BookFormat {
    const char* name;
    bool (*load)(Game&, const u8*, size_t);
    bool opensBook;  // sets the Engine's book state as the protocols' loading does
};

// The input as a Polyglot book the reader accepts (see above).
bool loadOrderedPolyglot(Game&, const u8* data, size_t size) {
    static std::vector<u8> ordered;
    const size_t count = size / PolyglotEntrySize;
    ordered.assign(data, data + count * PolyglotEntrySize);
    struct Raw {
        u8 bytes[PolyglotEntrySize];
    };
    Raw* raw = reinterpret_cast<Raw*>(ordered.data());
    // The move's high byte: bit 15 cleared, promotion codes 5-7 folded to 1-3.
    for (size_t i = 0; i < count; ++i) {
        u8& high = raw[i].bytes[8];
        high &= 0x7f;
        const int promotion = high >> 4 & 7;
        if (promotion > 4) high = u8((high & 0x0f) | (promotion & 3) << 4);
    }
    // Big-endian keys: their bytes compare as the keys do.
    std::stable_sort(raw, raw + count, [](const Raw& a, const Raw& b) { return std::memcmp(a.bytes, b.bytes, 8) < 0; });
    return loadPolyglotBook(ordered.data(), ordered.size());
}

// Every way the program loads a book; each input is tried as each. The
// engine's own loading tells the formats apart by the "BOOK" magic, so the
// Polyglot reader is also fed every input directly.
const BookFormat Formats[] = {
    {"own", loadBookFromMemory, true},
    {"polyglot", [](Game&, const u8* data, size_t size) { return loadPolyglotBook(data, size); }, false},
    {"ordered polyglot", loadOrderedPolyglot, false},
};

// Inputs, and per format those loaded and those whose book had a move for
// the start position.
struct Counts {
    u64 inputs = 0;
    u64 loaded[std::size(Formats)] = {};
    u64 found[std::size(Formats)] = {};
};
Counts counts;

Engine* engine = nullptr;

bool isLegalHere(Position& pos, Move m) {
    MoveEntry list[MoveListCapacity];
    const int count = generateMoves(pos, list, sideToMoveInCheck(pos));
    for (int i = 0; i < count; ++i) {
        if (list[i].move != m) continue;
        makeMove(pos, m);
        const bool legal = !moverLeftInCheck(pos);
        unmakeMove(pos, m);
        return legal;
    }
    return false;
}

// True when the book had an entry for the start position.
bool probe(const char* format) {
    const u32 count = bookEntryCount();
    u64 previousKey = 0;
    for (u32 i = 0; i < count; ++i) {
        const BookEntry entry = bookEntryAt(i);
        fuzz::check(i == 0 || previousKey < entry.key, format, "entries not in strict key order");
        previousKey = entry.key;
        fuzz::check(entry.moveCount <= BookMovesPerEntry, format, "too many moves in an entry");
        const BookEntry* found = findBookEntry(entry.key);
        bool same = found != nullptr && found->moveCount == entry.moveCount;
        for (u32 m = 0; same && m < entry.moveCount; ++m)
            same = found->moves[m].move == entry.moves[m].move && found->moves[m].weight == entry.moves[m].weight;
        fuzz::check(same, format, "entry not found by its key");
        u64 total = 0;
        for (u32 m = 0; m < entry.moveCount; ++m) total += entry.moves[m].weight;
        const u32 chosen = chooseBookMove(entry);
        bool listed = false;
        for (u32 m = 0; m < entry.moveCount; ++m) listed = listed || entry.moves[m].move == chosen;
        fuzz::check(total == 0 ? chosen == 0 : listed, format, "chosen move not in the entry");
    }

    // Following the book from the start position, as the root does: a book
    // move is played only when it is legal there.
    Position& pos = engine->game.position;
    setStartPosition(engine->game);
    BookEntry scratch;
    bool found = false;
    for (int ply = 0; ply < BookMaxPlyAfterLoad; ++ply) {
        const u64 key = pos.hashKey;
        const BookEntry* entry = findBookEntryFor(pos, scratch);
        fuzz::check(pos.hashKey == key, format, "probing changed the position");
        fuzz::checkConsistent(pos, "after a book probe");
        if (entry == nullptr) break;
        found = found || ply == 0;
        fuzz::check(entry->moveCount <= BookMovesPerEntry, format, "too many moves in a found entry");
        if (polyglotBookLoaded())
            for (u32 i = 0; i < entry->moveCount; ++i)
                fuzz::check(isLegalHere(pos, entry->moves[i].move), format, "Polyglot entry with an illegal move");
        const Move m = chooseBookMove(*entry);
        if (m == NoMove || !isLegalHere(pos, m)) break;
        makeMove(pos, m);
        fuzz::checkConsistent(pos, "after a book move");
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    initAttackTables();
    engine = new Engine();
    std::atexit([] {
        std::fprintf(stderr, "book inputs: %llu", static_cast<unsigned long long>(counts.inputs));
        for (size_t f = 0; f < std::size(Formats); ++f)
            std::fprintf(stderr, "; %s: %llu loaded, %llu with a move for the start position", Formats[f].name,
                         static_cast<unsigned long long>(counts.loaded[f]),
                         static_cast<unsigned long long>(counts.found[f]));
        std::fprintf(stderr, "\n");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    ++counts.inputs;
    for (size_t f = 0; f < std::size(Formats); ++f) {
        const BookFormat& format = Formats[f];
        engine->game.bookUsable = 0;
        engine->game.bookMaxPly = 0;
        const bool loaded = format.load(engine->game, data, size);
        fuzz::check(loaded || (bookEntryCount() == 0 && !polyglotBookLoaded()), format.name,
                    "a refused book is not empty");
        fuzz::check(!format.opensBook || (engine->game.bookUsable == 1 && engine->game.bookMaxPly == BookMaxPlyAfterLoad),
                    format.name, "book state after loading");
        if (loaded && bookEntryCount() + polyglotEntryCount() > 0) ++counts.loaded[f];
        if (probe(format.name)) ++counts.found[f];
        clearBook();
    }
    return 0;
}
