// Chess960 perft counts: castling with the king or rook already on its
// destination, rooks beside the king, file-letter castling fields.
#include <gtest/gtest.h>

#include <memory>

#include "board/attacks.h"
#include "tests/unit/perft_suite.h"

namespace {

TEST(Perft960, Suite) {
    initAttackTables();
    auto engine = std::make_unique<Engine>();
    runPerftSuiteFile(*engine, "perft960.epd", PerftLineBudget, 81);
}

}  // namespace
