// The search reports only through a SearchListener; each protocol owns one.
#pragma once
#include "board/move.h"

struct PvLine;

class SearchListener {
public:
    virtual ~SearchListener() = default;
    virtual void onPvLine(int /*depth*/, const PvLine& /*pv*/, u64 /*nodes*/, int /*selDepth*/, int /*bound*/,
                          double /*elapsedMicros*/) {}
    virtual void onMultiPvLine(int /*index*/, int /*depth*/, const PvLine& /*pv*/, u64 /*nodes*/, int /*selDepth*/,
                               int /*bound*/, double /*elapsedMicros*/) {}
    virtual void onHashFull(int /*permille*/) {}
    virtual void onDepth(int /*depth*/) {}
    virtual void onInputAvailable() {}
    virtual void onCurrentMove(Move /*move*/, int /*number*/) {}
    // A one-line notice for the GUI's log (UCI "info string", xboard "#").
    virtual void onNotice(const char* /*text*/) {}

    // Set once the program is to end (a quit command or the end of input):
    // a search waiting for the GUI's release stops waiting.
    const bool* quitFlag = nullptr;
};

class NullListener : public SearchListener {};
