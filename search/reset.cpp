// Start-up and new game: the fields of a Searcher each one puts back.
#include "search/reset.h"

#include <cstring>

#include "board/attacks.h"
#include "eval/evaluate.h"
#include "search/searcher.h"

void initialiseTables() {
    initAttackTables();
    initEvaluationTables();
}

void resetSearcher(Searcher& searcher) {
    searcher.ponderMove = 0;
    searcher.searchCount = 0;
    searcher.bestMove = 0;
    searcher.searching = 0;
    searcher.pondering = 0;
    searcher.pollInterval = 30000;
    searcher.pollCounter = 0;
    searcher.timeLimit = 7500;
    searcher.startTime = 0;
    std::memset(searcher.historyScores, 0, sizeof searcher.historyScores);
    std::memset(searcher.killers, 0, sizeof searcher.killers);
}
