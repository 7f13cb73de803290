// The search's gate to the static evaluation: when the material balance alone
// lies far outside the window, the full evaluation cannot bring it back in.
#include "eval/evaluate.h"
#include "search/searcher.h"
#include "search/search.h"
#include "search/searchconstants.h"


int lazyEvaluate(Searcher& searcher, int alpha, int beta) {
    const Position& pos = searcher.position;
    const int balance = pos.material[pos.sideToMove] - pos.material[pos.opponent];
    if (balance + LazyMargin < alpha || balance - LazyMargin > beta) return balance;
    return evaluate(pos, searcher.strength);
}
