// The search's gate to the static evaluation: when the material balance alone
// lies far outside the window, the full evaluation cannot bring it back in.
#include "eval/evaluate.h"
#include "search/engine.h"
#include "search/search.h"
#include "search/searchconstants.h"


int lazyEvaluate(Engine& engine, int alpha, int beta) {
    const Position& pos = engine.position;
    const int balance = pos.material[pos.sideToMove] - pos.material[pos.opponent];
    if (balance + LazyMargin < alpha || balance - LazyMargin > beta) return balance;
    return evaluate(pos, engine.strength);
}
