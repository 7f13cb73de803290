// PGN reader: the state machine over tags, comments, variations, glyphs and
// results, and the merging of games into opening lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/pgn.h"

namespace {

// Feeds a text in reads the way the file reader does (line by line, line end kept).
std::vector<BookLine> readText(const std::string& text, int depth) {
    PgnReader reader(depth);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        reader.feedLine(text.substr(start, end - start).c_str());
        start = end;
    }
    return reader.lines();
}

std::string joined(const BookLine& line) {
    std::string s;
    for (u32 i = 0; i < line.plyCount; ++i) {
        if (i) s += ' ';
        s += line.moveTexts[i];
    }
    return s;
}

std::vector<std::string> texts(const std::vector<BookLine>& lines) {
    std::vector<std::string> out;
    for (const BookLine& line : lines) out.push_back(joined(line));
    return out;
}

const char* Tags = "[Event \"Test\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n";

TEST(Pgn, EveryPrefixBecomesALine) {
    const auto lines = readText(std::string(Tags) + "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n", 4);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"e4", "e4 e5", "e4 e5 Nf3", "e4 e5 Nf3 Nc6"}));
    for (const BookLine& line : lines) {
        EXPECT_EQ(line.gameCount, 1u);
        EXPECT_EQ(line.whiteWins, 1u);
        EXPECT_EQ(line.blackWins + line.draws, 0u);
    }
}

TEST(Pgn, MovetextFormsGiveTheSameMoves) {
    struct Row {
        const char* movetext;
        const char* line;  // the longest line at depth 4
    };
    const Row rows[] = {
        {"1.e4 c5 2.Nf3 d6 3.d4 1-0", "e4 c5 Nf3 d6"},                  // no blank after the dot
        {"1. e4 {best by test} 1... c5 2. Nf3 d6 1-0", "e4 c5 Nf3 d6"},  // comment, then Black's number
        {"1. e4 (1. d4 d5) c5 2. Nf3 d6 1-0", "e4 c5 Nf3 d6"},           // variation skipped
        {"1. e4 $1 1... c5 2. Nf3 d6 1-0", "e4 c5 Nf3 d6"},              // glyph, then Black's number
        {"1. e4 {a {nested} comment} c5 2. Nf3 (2. Nc3 (2. f4) Nc6) d6 1-0", "e4 c5 Nf3 d6"},
        {"1. e4 {multi\nline\ncomment} c5\r\n2. Nf3\r\nd6 1-0", "e4 c5 Nf3 d6"},
        {"1. e4 c5 2. Nf3 $14 2... d6 1-0", "e4 c5 Nf3 d6"},
        {"1. e4 c5 2. Nf3 $14 d6 3. d4 1-0", "e4 c5 Nf3 d4"},  // after a glyph Black needs its number
        {"1. e4 c5 2. Nf3 d6 $2 3. d4 1-0", "e4 c5 Nf3 d6"},
        {"1. exd5xyzw1234567 c5 2. Nf3 d6 1-0", "exd5xyzw12 c5 Nf3 d6"},  // texts keep 10 characters
        {"1. e4 c5 2. Nf3 1-0 d6", ""},                                  // ended at 3 plies: nothing
        {"1. e4 c5 2. Nf3 * 3. d6", ""},
    };
    for (const Row& row : rows) {
        const auto lines = readText(std::string(Tags) + row.movetext + "\n", 4);
        const std::string longest = lines.empty() ? "" : joined(lines.back());
        EXPECT_EQ(longest, row.line) << row.movetext;
        if (*row.line) {
            EXPECT_EQ(lines.size(), 4u) << row.movetext;
        }
    }
}

TEST(Pgn, FixtureGamesMergeWithResults) {
    std::vector<BookLine> lines;
    ASSERT_TRUE(readPgnLines(QUORLE_DATA_DIR "/pgn/merge.pgn", 4, lines));
    // Ten games share 1. e4 e5 2. Nf3 Nc6 (six 1-0, three 1/2-1/2, one 0-1);
    // a short game in the middle is dropped without leaking its result into
    // the next one; the last game adds 1. d4 d5 2. c4 e6.
    ASSERT_EQ(texts(lines),
              (std::vector<std::string>{"e4", "e4 e5", "e4 e5 Nf3", "e4 e5 Nf3 Nc6", "d4", "d4 d5", "d4 d5 c4",
                                        "d4 d5 c4 e6"}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].gameCount, 10u) << i;
        EXPECT_EQ(lines[i].whiteWins, 6u) << i;
        EXPECT_EQ(lines[i].draws, 3u) << i;
        EXPECT_EQ(lines[i].blackWins, 1u) << i;
    }
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(lines[i].gameCount, 1u) << i;
        EXPECT_EQ(lines[i].blackWins, 1u) << i;
        EXPECT_EQ(lines[i].whiteWins + lines[i].draws, 0u) << i;
    }
}

TEST(Pgn, ShortGameDoesNotLeakIntoTheNext) {
    const std::string text =
        "[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 1-0\n\n"
        "[Result \"0-1\"]\n\n1. d4 d5 2. c4 e6 0-1\n";
    const auto lines = readText(text, 4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(joined(lines[3]), "d4 d5 c4 e6");
    EXPECT_EQ(lines[3].whiteWins, 0u);
    EXPECT_EQ(lines[3].blackWins, 1u);
}

TEST(Pgn, TagsAfterASkippedGameAreReadCleanly) {
    // The first game reaches the depth in its first movetext line; the rest of
    // that game is skipped and the next game's Result tag must still count.
    const std::string text =
        "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6\n4. Ba4 Nf6 1-0\n"
        "[Event \"x\"]\n[Result \"1/2-1/2\"]\n\n1. e4 e5 2. Nf3 Nc6 1/2-1/2\n";
    const auto lines = readText(text, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].gameCount, 2u);
    EXPECT_EQ(lines[1].whiteWins, 1u);
    EXPECT_EQ(lines[1].draws, 1u);
}

TEST(Pgn, BracketInsideTagValueDoesNotEndTheTag) {
    const std::string text =
        "[Site \"Zurich [Huebner,R] 1/3\"]\n[Result \"0-1\"]\n\n1.c4 e5 2.Nc3 Nf6 0-1\n";
    const auto lines = readText(text, 4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(joined(lines[3]), "c4 e5 Nc3 Nf6");
    EXPECT_EQ(lines[3].blackWins, 1u);
}

// A tag with an unmatched quote ends at the end of its line; the games after
// it are read as usual.
TEST(Pgn, StrayQuoteEndsWithItsTagLine) {
    const char* brokenTags[] = {
        "[Event \"Open 5\" board\"]",
        "[Event \"Open 5]",
        "[Site \"Zurich [Huebner",
        "[Event \"",
    };
    for (const char* broken : brokenTags) {
        SCOPED_TRACE(broken);
        const std::string text = std::string(broken) +
                                 "\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n"
                                 "[Event \"Two\"]\n[Result \"0-1\"]\n\n1. d4 d5 0-1\n\n"
                                 "[Event \"Three\"]\n[Result \"1/2-1/2\"]\n\n1. c4 c5 1/2-1/2\n";
        const auto lines = readText(text, 2);
        ASSERT_EQ(texts(lines), (std::vector<std::string>{"e4", "e4 e5", "d4", "d4 d5", "c4", "c4 c5"}));
        EXPECT_EQ(lines[1].whiteWins, 1u);
        EXPECT_EQ(lines[3].blackWins, 1u);
        EXPECT_EQ(lines[5].draws, 1u);
    }
}

TEST(Pgn, DepthBoundsAndUnusualInput) {
    const std::string game = std::string(Tags) + "1. e4 e5 2. Nf3 Nc6 1-0\n";
    EXPECT_TRUE(readText(game, 0).empty());
    EXPECT_TRUE(readText(game, -3).empty());
    EXPECT_EQ(readText(game, 1).size(), 1u);

    // Overlong tokens, tag names and values are cut, never overflow.
    const std::string huge(10000, 'x');
    const std::string odd = "[" + huge + " \"" + huge + "\"]\n[Result \"1-0\"]\n\n1. " + huge + " e5 1-0\n";
    const auto lines = readText(odd, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::string(lines[0].moveTexts[0]), "xxxxxxxxxx");

    // Depth 32 fills every text slot of a line.
    std::string longGame = std::string(Tags);
    for (int m = 1; m <= 20; ++m) longGame += std::to_string(m) + ". Nf3 Nf6 " + std::to_string(m) + ". Ng1 Ng8 ";
    longGame += "1-0\n";
    const auto deep = readText(longGame, 32);
    ASSERT_EQ(deep.size(), 32u);
    EXPECT_EQ(deep.back().plyCount, 32u);
    EXPECT_STREQ(deep.back().moveTexts[31], "Ng8");
}

TEST(Pgn, FileReaderFailsOnlyOnMissingFileOrTooDeep) {
    std::vector<BookLine> lines;
    EXPECT_FALSE(readPgnLines(QUORLE_DATA_DIR "/pgn/no-such-file.pgn", 4, lines));
    EXPECT_FALSE(readPgnLines(QUORLE_DATA_DIR "/pgn/merge.pgn", 33, lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(readPgnLines(QUORLE_DATA_DIR "/pgn/merge.pgn", 0, lines));
    EXPECT_TRUE(lines.empty());
}

}  // namespace

namespace {

// Reference figures for data/games.pgn, counted from its move tokens by an
// independent script when the file was assembled.
TEST(PgnGames, CountsAgreeWithReferenceFigures) {
    struct Row {
        int depth;
        size_t distinctLines;  // lines of exactly `depth` plies
        u32 games;
    };
    const Row rows[] = {{1, 18, 12496}, {2, 73, 12494}, {4, 526, 12494}};
    for (const Row& row : rows) {
        std::vector<BookLine> lines;
        ASSERT_TRUE(readPgnLines(QUORLE_REPO_DIR "/data/games.pgn", row.depth, lines));
        size_t distinct = 0;
        u32 games = 0;
        for (const BookLine& line : lines) {
            if (line.plyCount != static_cast<u32>(row.depth)) continue;
            ++distinct;
            games += line.gameCount;
            EXPECT_EQ(line.gameCount, line.whiteWins + line.blackWins + line.draws) << joined(line);
        }
        EXPECT_EQ(distinct, row.distinctLines) << row.depth;
        EXPECT_EQ(games, row.games) << row.depth;

        if (row.depth == 1) {
            ASSERT_STREQ(lines[0].moveTexts[0], "e4");
            EXPECT_EQ(lines[0].gameCount, 4780u);
            EXPECT_EQ(lines[0].whiteWins, 1655u);
            EXPECT_EQ(lines[0].blackWins, 1182u);
            EXPECT_EQ(lines[0].draws, 1943u);
        }
        if (row.depth == 4) {
            const struct {
                const char* line;
                u32 games, white, black, draws;
            } frequent[] = {{"d4 Nf6 c4 e6", 1745, 555, 361, 829}, {"e4 e5 Nf3 Nc6", 1259, 437, 235, 587},
                            {"d4 Nf6", 3360, 1125, 790, 1445}, {"e4 c5", 2021, 628, 582, 811}};
            for (const auto& f : frequent) {
                bool found = false;
                for (const BookLine& line : lines) {
                    if (joined(line) != f.line) continue;
                    found = true;
                    EXPECT_EQ(line.gameCount, f.games) << f.line;
                    EXPECT_EQ(line.whiteWins, f.white) << f.line;
                    EXPECT_EQ(line.blackWins, f.black) << f.line;
                    EXPECT_EQ(line.draws, f.draws) << f.line;
                }
                EXPECT_TRUE(found) << f.line;
            }
        }
    }
}

}  // namespace
