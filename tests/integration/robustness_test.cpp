// Hostile input through the real program: a few hundred lines per protocol,
// drawn with a fixed seed, that mix valid commands with malformed ones (lines
// longer than the 4095-character read, huge and negative numbers, cut FENs,
// garbage moves, binary bytes, repeated go/stop, commands during searches).
// After every batch the program must still answer isready/ping and show a
// well-formed FEN that reads back to itself; after quit it ends with status 1.
// Memory faults show up under the sanitizer build.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/integration/child_process.h"

namespace {

constexpr int Timeout = 60000;
constexpr int BatchCount = 24;
constexpr int LinesPerBatch = 14;

// The fixed seed of a test, or $QUORLE_FUZZ_SEED to explore other sequences by hand.
uint64_t seedOr(uint64_t fixed) {
    const char* text = std::getenv("QUORLE_FUZZ_SEED");
    return text && *text ? std::strtoull(text, nullptr, 0) : fixed;
}

// xorshift64*: the same sequence on every platform and library.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    int below(int n) { return int(next() % uint64_t(n)); }
    template <size_t N>
    const char* pick(const char* const (&items)[N]) { return items[below(int(N))]; }

private:
    uint64_t state_;
};

const char* const Fens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    "4k3/8/8/8/8/8/8/4K3 b - e3 0 1",   // en passant square without pawns
    "8/8/8/8/8/8/8/8 w - - 0 1",       // no kings at all
    "kkkkkkkk/8/8/8/8/8/8/KKKKKKKK w KQkq - 0 1",
    "PPPPPPPP/pppppppp/8/8/8/8/PPPPPPPP/pppppppp b - - 99 1",
    "4k3/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
    "k7/8/8/8/8/8/8/7K w - - 0 1",
    "4k3/4Q3/4K3/8/8/8/8/8 b - - 0 1",  // checkmated
    "7k/8/6QK/8/8/8/8/8 b - - 0 1",     // stalemate
    "4k3/8/8/8/8/8/4r3/4K3 b - - 0 1",  // the side not to move is in check
    "QQQQQQQQ/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/QQQQQQQQ w - - 0 1",  // 288 moves: refused
    "pQ1QQpQ1/1Q6/Q6Q/4Q3/Q1Q4Q/Q4Q2/3Q4/1Q4Qp w - - 0 1",  // 16 queens, 238 moves
    "P3k3/8/8/8/8/8/8/K6p w - - 0 1",   // pawns on their last ranks
};

const char* const Moves[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1", "e8g8", "e1h1", "O-O",
                             "O-O-O", "a7a8q", "e7e8n", "d5e6", "e5d6", "a1a8", "h7h8r", "b2b1q", "e2e5",
                             "zz99", "e2", "e2e4e4", "i9i9", "a0a9", "e2e4x", "0000", "e1c1", "e8c8"};

const char* const Numbers[] = {"0", "1", "-1", "2", "7", "-2147483648", "2147483647", "2147483648",
                               "4294967295", "4294967296", "9223372036854775807", "-9223372036854775808",
                               "18446744073709551616", "99999999999999999999999999999", "+5", "-",
                               "", "x", "12abc", "1e9", "0x10", "nan", "inf", "3.5"};

std::string binaryLine(Rng& rng, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) {
        char c = char(1 + rng.below(255));
        s += c == '\n' ? '\x7f' : c;
    }
    return s;
}

std::string printableLine(Rng& rng, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) s += char(' ' + rng.below(95));
    return s;
}

std::string cutFen(Rng& rng) {
    std::string fen = rng.pick(Fens);
    return fen.substr(0, size_t(rng.below(int(fen.size()) + 1)));
}

std::string mutatedFen(Rng& rng) {
    std::string fen = rng.pick(Fens);
    for (int k = 0; k < 1 + rng.below(4); ++k) fen[size_t(rng.below(int(fen.size())))] = char(' ' + rng.below(95));
    return fen;
}

std::string moveList(Rng& rng, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += std::string(rng.pick(Moves)) + " ";
    return s;
}

// Knight moves there and back: legal for ever, so the game record and the
// position's stacks fill up.
std::string shuffleMoves(int pairs) {
    std::string s;
    for (int i = 0; i < pairs; ++i) s += (i % 2 == 0) ? "g1f3 g8f6 " : "f3g1 f6g8 ";
    return s;
}

// Whole or as any 4095-character piece of it, no command that ends the
// program or, in random text, starts an endless perft or a huge table.
bool harmless(const std::string& line) {
    if (line.find("quit") != std::string::npos) return false;
    if (line.size() < 100) return true;  // the fixed lines: small perft depths and table sizes
    return line.find("perft") == std::string::npos && line.find("divide") == std::string::npos &&
           line.find("Hash") == std::string::npos;
}

std::string uciLine(Rng& rng) {
    static const char* const Plain[] = {
        "isready", "ucinewgame", "stop", "stop", "ponderhit", "printFEN", "printBoard", "printHashKey", "eval",
        "go infinite", "go ponder", "go", "go ", "go depth 1", "go depth 2", "go nodes 500", "go movetime 5",
        "go wtime 50 btime 50", "go wtime 0 btime 0 winc 0 binc 0", "go movestogo 1 wtime 30 btime 30",
        "go searchmoves e2e4 depth 1", "go mate 1", "perft 1", "perft 2", "perftd 1", "divide 1", "perft",
        "perft -3", "divide -1", "debug on", "position", "position startpos", "position startpos moves",
        "position fen", "position fen ", "position startpos moves e2e4", "setoption", "setoption name",
        "setoption name Hash value 1", "setoption name Hash value 2", "setoption name Hash value 0",
        "setoption name Hash value -1", "setoption name Hash value", "setoption name Clear Hash",
        "setoption name MultiPV value 4", "setoption name MultiPV value 0", "setoption name MultiPV value 999",
        "setoption name UCI_Chess960 value true", "setoption name UCI_Chess960 value false",
        "setoption name Ponder value true", "setoption name Ponder value false",
        "setoption name UCI_LimitStrength value true", "setoption name UCI_LimitStrength value false",
        "setoption name UCI_Elo value 1200", "setoption name UCI_Elo value -5",
        "setoption name OwnBook value true", "setoption name OwnBook value false",
        "setoption name Book File value /nonexistent/book.bin", "setoption name Book File value ",
        "setvalue x", "xboard", "%s%s%s%n%n%n", "%99999999d", "position fen %s%n moves %n"};
    static const char* const NumberKeys[] = {"depth", "nodes", "movetime", "wtime", "btime",
                                             "winc", "binc", "movestogo"};
    switch (rng.below(14)) {
        case 0:
        case 1:
        case 2: return rng.pick(Plain);
        case 3: {
            std::string s = "go";
            for (int k = 0; k < 1 + rng.below(4); ++k) {
                const char* key = rng.pick(NumberKeys);
                std::string n = rng.pick(Numbers);
                // A depth or node limit without a time limit must end by itself.
                if ((std::string(key) == "depth") && n.size() > 1) n = "2";
                s += std::string(" ") + key + " " + n;
            }
            return s;
        }
        case 4: return "position fen " + cutFen(rng) + (rng.below(2) ? " moves " + moveList(rng, rng.below(4)) : "");
        case 5: return "position fen " + mutatedFen(rng) + " moves " + moveList(rng, rng.below(3));
        case 6: return "position startpos moves " + moveList(rng, 1 + rng.below(8));
        case 7: return std::string("position fen ") + rng.pick(Fens) + " moves " + moveList(rng, rng.below(6));
        case 8: return "position startpos moves " + shuffleMoves(300 + rng.below(400));  // > 4095 characters
        case 9: return binaryLine(rng, 1 + rng.below(200));
        case 10: return printableLine(rng, 4000 + rng.below(6000));
        case 11: return "position fen " + std::string(size_t(4090 + rng.below(300)), '8') + " w - - 0 1";
        case 12: return std::string("setoption name ") + rng.pick(Plain) + " value " + rng.pick(Numbers);
        default: return std::string("go ") + rng.pick(NumberKeys) + " " + std::string(size_t(rng.below(6000)), '9');
    }
}

std::string xboardLine(Rng& rng) {
    static const char* const Plain[] = {
        "new", "force", "go", "go", "?", ".", "undo", "remove", "hard", "easy", "post", "nopost", "random",
        "computer", "analyze", "exit", "result 1-0 {White mates}", "printFEN", "printBoard", "printHashKey",
        "eval", "perft 1", "perft 2", "perftd 1", "divide 1", "perft", "perft -1", "sd 1", "sd 2", "sd 0",
        "sd -4", "st 0", "st 1", "level 40 5 0", "level 0 0:01 1", "level 0 1:99 0.5", "level 1 0 0",
        "level", "level 40", "level 40 5", "level -1 -1 -1", "level 0 :30 nan", "level 0 2:x inf",
        "time 1", "time 0", "time -5", "otim 100", "protover 2", "accepted setboard", "setboard",
        "setboard ", "usermove e2e4", "hint", "draw", "name x", "variant fischerandom", "%s%s%n", "%99999999d",
        "xboard", "uci", "ping", "ping x"};
    switch (rng.below(12)) {
        case 0:
        case 1:
        case 2:
        case 3: return rng.pick(Plain);
        case 4:
        case 5: return rng.pick(Moves);
        case 6: return "setboard " + cutFen(rng);
        case 7: return "setboard " + mutatedFen(rng);
        case 8: return std::string("setboard ") + rng.pick(Fens);
        case 9: return binaryLine(rng, 1 + rng.below(200));
        case 10: return printableLine(rng, 4000 + rng.below(6000));
        default: {
            static const char* const Keys[] = {"time", "otim", "st", "sd", "level", "ping", "protover"};
            std::string s = std::string(rng.pick(Keys)) + " " + rng.pick(Numbers);
            if (s.compare(0, 5, "level") == 0) s += std::string(" ") + rng.pick(Numbers) + " " + rng.pick(Numbers);
            // A depth limit must end by itself: the sync line stops the clock-bound ones.
            if (s.compare(0, 2, "sd") == 0) s = "sd 2";
            return s;
        }
    }
}

// A FEN as writeFen produces it: eight ranks of eight squares, the side, the
// castling letters in order, the en passant square, the half-move clock, 0.
bool wellFormedFen(const std::string& fen) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t blank = fen.find(' ', start);
        fields.push_back(fen.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    if (fields.size() != 6) return false;
    int ranks = 1, squares = 0;
    bool lastDigit = false;
    for (char c : fields[0]) {
        if (c == '/') {
            if (squares != 8) return false;
            ++ranks;
            squares = 0;
            lastDigit = false;
        } else if (c >= '1' && c <= '8') {
            if (lastDigit) return false;
            squares += c - '0';
            lastDigit = true;
        } else if (std::string("PNBRQKpnbrqk").find(c) != std::string::npos) {
            ++squares;
            lastDigit = false;
        } else {
            return false;
        }
        if (squares > 8) return false;
    }
    if (ranks != 8 || squares != 8) return false;
    if (fields[1] != "w" && fields[1] != "b") return false;
    if (fields[2] != "-") {
        static const std::string Order = "KQkq";
        size_t at = 0;
        for (char c : fields[2]) {
            size_t found = Order.find(c, at);
            if (found == std::string::npos) return false;
            at = found + 1;
        }
        if (fields[2].empty()) return false;
    }
    if (fields[3] != "-") {
        const char rank = fields[1] == "w" ? '6' : '3';
        if (fields[3].size() != 2 || fields[3][0] < 'a' || fields[3][0] > 'h' || fields[3][1] != rank) return false;
    }
    if (fields[4].empty() || fields[4].size() > 3) return false;
    for (char c : fields[4])
        if (c < '0' || c > '9') return false;
    return fields[5] == "0";
}

// The first four fields: the half-move clock may count to 255, and a FEN
// reader takes two of its digits.
std::string withoutClock(const std::string& fen) {
    size_t at = 0;
    for (int k = 0; k < 4 && at != std::string::npos; ++k) at = fen.find(' ', at + 1);
    return fen.substr(0, at);
}

TEST(FenShape, AcceptsWriterOutputAndRefusesBrokenTexts) {
    struct Case {
        const char* fen;
        bool ok;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0", true},
        {"8/8/8/8/8/8/8/8 b - e3 100 0", true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 0", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 0", false},
        {"8/8/8/8/8/8/8/44 w - - 0 0", false},
        {"8/8/8/8/8/8/8/8 w qK - 0 0", false},
        {"8/8/8/8/8/8/8/8 w - e6 0", false},
        {"8/8/8/8/8/8/8/8 b - e6 0 0", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(wellFormedFen(c.fen), c.ok) << c.fen;
}

class Robustness : public ::testing::Test {
protected:
    ChildProcess engine{{enginePath()}};

    std::string nextLine() {
        std::string line;
        EXPECT_TRUE(engine.readLine(line, Timeout));
        return line;
    }
};

TEST_F(Robustness, UciSurvivesHostileLines) {
    engine.send("uci");
    ASSERT_EQ(engine.waitFor("uciok", Timeout), "uciok");
    Rng rng(seedOr(0x51C0FFEEull));
    for (int batch = 0; batch < BatchCount; ++batch) {
        int readyAsked = 1;  // every isready is answered, during a search too
        for (int i = 0; i < LinesPerBatch; ++i) {
            std::string line = uciLine(rng);
            if (!harmless(line)) continue;
            if (line == "isready") ++readyAsked;
            engine.send(line);
            // Stop most searches at once to keep the run short; the rest
            // see the following lines while they run.
            if (line.compare(0, 2, "go") == 0 && rng.below(4) != 0) engine.send("stop");
        }
        // Ends any search (held infinite and ponder answers included).
        engine.send("stop");
        engine.send("isready");
        for (int k = 0; k < readyAsked; ++k)
            ASSERT_EQ(engine.waitFor("readyok", Timeout), "readyok") << "batch " << batch;
        engine.send("printFEN");
        const std::string fen = nextLine();
        ASSERT_TRUE(wellFormedFen(fen)) << "batch " << batch << ": " << fen;
        // The position it describes reads back to the same text.
        engine.send("position fen " + fen);
        engine.send("printFEN");
        ASSERT_EQ(withoutClock(nextLine()), withoutClock(fen)) << "batch " << batch;
    }
    engine.send("quit");
    EXPECT_EQ(engine.waitExit(Timeout), 1);
}

TEST_F(Robustness, XboardSurvivesHostileLines) {
    engine.send("xboard");
    engine.send("protover 2");
    ASSERT_NE(engine.waitFor("feature", Timeout), "");
    engine.send("st 1");
    Rng rng(seedOr(0xB0A2D5EEDull));
    int ping = 900000;  // above the numbers the random lines ping with
    for (int batch = 0; batch < BatchCount; ++batch) {
        for (int i = 0; i < LinesPerBatch; ++i) {
            std::string line = xboardLine(rng);
            if (!harmless(line)) continue;
            engine.send(line);
        }
        // force aborts thinking and pondering, exit ends an analysis; twice,
        // for a search that a deferred command started after the first pair.
        for (int k = 0; k < 2; ++k) {
            engine.send("force");
            engine.send("exit");
            engine.send("ping " + std::to_string(++ping));
            ASSERT_EQ(engine.waitFor("pong " + std::to_string(ping), Timeout), "pong " + std::to_string(ping))
                << "batch " << batch;
        }
        engine.send("printFEN");
        std::string fen = nextLine();
        ASSERT_TRUE(wellFormedFen(fen)) << "batch " << batch << ": " << fen;
        engine.send("setboard " + fen);
        engine.send("printFEN");
        ASSERT_EQ(withoutClock(nextLine()), withoutClock(fen)) << "batch " << batch;
        engine.send("st 1");
    }
    engine.send("quit");
    EXPECT_EQ(engine.waitExit(Timeout), 1);
}

// Hostile files for the command-line tools, the book and quorle.ini: long
// lines, binary bytes, cut records, absurd numbers.
class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorle-robustness-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        Rng rng(0xF11E5ull);
        std::string epd;
        epd += std::string(Fens[0]) + " bm e4; id \"start\";\n";
        epd += std::string(Fens[1]) + " ;D1 48 ;D2 2039" + std::string(3000, ';') + "D1 1\n";
        epd += std::string(Fens[7]) + " am " + std::string(5000, 'Q') + "; id \"" + std::string(5000, 'x') + "\n";
        epd += binaryLine(rng, 6000) + "\n";
        epd += cutFen(rng) + " bm Nf3; id \"%s%n\";\n";
        epd += std::string(Fens[8]) + " bm a1a8 ;D99999999999999999999 1\n";
        epd += std::string(Fens[12]) + " bm " + "\n";
        epd += "bm am bm ; ; ;D ;d \"\n";
        epd += std::string(9000, '8') + " w - - bm e4;\n";
        write("hostile.epd", epd);
        write("light.epd", "4k3/8/8/8/8/8/8/4K3 w - - 0 1 ;D5 7922\n" + cutFen(rng) + " ;D5 1\n" +
                               std::string(Fens[12]) + " ;D99999999999999999999 1\n");

        std::string pgn;
        pgn += "[Event \"" + std::string(6000, 'e') + "\"]\n[Result \"1-0\"]\n[Result \"1-0\"]\n\n";
        pgn += "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n";
        pgn += "[Result \"0-1\"]\n1. " + std::string(3000, '(') + "e4 " + std::string(2000, '{') + " e5\n";
        pgn += "[Result \"*\"]\n1. e4 $1 $99999999999 e5 2. " + std::string(7000, 'Q') + " Nc6 3. exd8=K O-O-O 0-1\n";
        pgn += binaryLine(rng, 5000) + "\n";
        pgn += std::string(200, '[') + std::string(200, ']') + std::string(33, '"') + " 1-0 *\n";
        pgn += "[Result \"1/2-1/2\"]\n1. d4 d5 2. c4 e6 3. Nc3 Nf6 1/2-1/2\n";
        write("hostile.pgn", pgn);

        write("garbage.bin", "BOOK" + binaryLine(rng, 3000));
        // A valid header announcing far more records and moves than follow.
        write("cut.bin", std::string("BOOK\x01\x00\x00\x00\xff\xff\xff\xff", 12) + std::string(12, '\x00') +
                             std::string("\xff\xff\xff\x7f", 4) + binaryLine(rng, 100));
        write("quorle.ini", "[Engine]\nHash=-7\nBook=1\nBookFile=garbage.bin\nUseStrength=99999999999999999999\n"
                            "StrengthELO=-2147483649\nLogLevel=%s%n%n\n" +
                                binaryLine(rng, 3000) + "\nBookFile=" + std::string(5000, 'b') + "\n[Engine\nHash=x\n");
    }
    void TearDown() override {
        for (const char* name : {"hostile.epd", "light.epd", "hostile.pgn", "garbage.bin", "cut.bin", "quorle.ini", "out.bin"})
            unlink(path(name).c_str());
        rmdir(dir.c_str());
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::string& content) {
        std::ofstream(path(name), std::ios::binary) << content;
    }
    bool exists(const std::string& name) const { return access(path(name).c_str(), F_OK) == 0; }

    std::string dir;
};

TEST_F(HostileFiles, ToolsEndNormallyOrRefuse) {
    struct Case {
        std::vector<std::string> args;
        int status;
        bool bookWritten;
    } cases[] = {
        {{"-perftsuite", "hostile.epd", "2"}, 1, false},
        // A negative depth means 5: on the light file, so that the run stays
        // short on a slow machine.
        {{"-perftsuite", "light.epd", "-99999999999999999999"}, 1, false},
        {{"-testsuite", "hostile.epd", "0.002"}, 1, false},
        {{"-evalsuite", "hostile.epd"}, 1, false},
        {{"-checkfensuite", "hostile.epd"}, 1, false},
        {{"-testsee", "hostile.epd"}, 1, false},
        {{"-perft", "99999999999999999999", "-fen", "8/8/8/8/8/8/8/9 w - - 0 1"}, 0, false},
        {{"-buildbook", "hostile.pgn", "out.bin", "8", "1"}, 1, true},
        {{"-buildbook", "hostile.pgn", "out.bin", "32", "-99999999999999999999"}, 1, true},
        // Depths beyond the int range once wrapped to small ones and built a book.
        {{"-buildbook", "hostile.pgn", "out.bin", "4294967297", "1"}, 0, false},
        {{"-buildbook", "hostile.pgn", "out.bin", "-4294967295", "1"}, 0, false},
        {{"-buildbook", "hostile.pgn", "out.bin", "99999999999999999999", "1"}, 0, false},
    };
    for (const Case& c : cases) {
        unlink(path("out.bin").c_str());
        std::vector<std::string> argv{enginePath()};
        std::string shown;
        for (const std::string& a : c.args) {
            const bool file = a == "hostile.epd" || a == "light.epd" || a == "hostile.pgn" || a == "out.bin";
            argv.push_back(file ? path(a) : a);
            shown += " " + a;
        }
        ChildProcess tool(argv);  // the working directory has no quorle.ini
        tool.closeInput();
        tool.readAll(Timeout);
        EXPECT_EQ(tool.waitExit(Timeout), c.status) << shown;
        EXPECT_EQ(exists("out.bin"), c.bookWritten) << shown;
    }
}

TEST_F(HostileFiles, GarbageIniAndBooksStillPlay) {
    {
        // quorle.ini asks for the garbage book: the xboard start-up drops it.
        ChildProcess engine({enginePath()}, dir);
        engine.send("xboard");
        engine.send("protover 2");
        engine.send("sd 2");
        engine.send("go");
        EXPECT_NE(engine.waitFor("move ", Timeout), "");
        engine.send("ping 7");
        EXPECT_EQ(engine.waitFor("pong 7", Timeout), "pong 7");
        engine.send("quit");
        EXPECT_EQ(engine.waitExit(Timeout), 1);
    }
    ChildProcess engine({enginePath()}, dir);
    engine.send("uci");
    ASSERT_EQ(engine.waitFor("uciok", Timeout), "uciok");
    for (const char* book : {"garbage.bin", "cut.bin", "hostile.pgn", "quorle.ini", "."}) {
        engine.send(std::string("setoption name Book File value ") + book);
        engine.send("setoption name OwnBook value true");
        EXPECT_EQ(engine.waitFor("info string book file not found", Timeout), "info string book file not found")
            << book;
        engine.send("position startpos moves e2e4");
        engine.send("go depth 2");
        EXPECT_NE(engine.waitFor("bestmove ", Timeout), "") << book;
    }
    engine.send("quit");
    EXPECT_EQ(engine.waitExit(Timeout), 1);
}

}  // namespace
