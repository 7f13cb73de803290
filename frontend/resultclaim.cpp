#include "frontend/resultclaim.h"

#include "frontend/output.h"

const char* resultClaimText(GameEnd end) {
    switch (end) {
        case GameEnd::None: return nullptr;
        case GameEnd::WhiteMates: return "1-0 {White mates}";
        case GameEnd::BlackMates: return "0-1 {Black mates}";
        case GameEnd::Stalemate: return "1/2-1/2 {Stalemate}";
        case GameEnd::InsufficientMaterial: return "1/2-1/2 {Insufficient material}";
        case GameEnd::FiftyMoves: return "1/2-1/2 {50 move rule}";
        case GameEnd::Repetition: return "1/2-1/2 {Draw by repetition}";
    }
    return nullptr;
}

GameEnd offerDrawBeforeMove(Position& pos) {
    const GameEnd end = gameEndOf(pos);
    if (isDrawByRule(end)) printLine("offer draw");
    return end;
}

bool printResultClaim(GameEnd end) {
    const char* text = resultClaimText(end);
    if (!text) return false;
    printLine("%s", text);
    return true;
}

bool claimFinishedGame(Position& pos) { return printResultClaim(gameEndOf(pos)); }
