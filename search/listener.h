// The search reports only through a SearchListener; each protocol owns one.
// Its calls come from the searching thread.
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
    virtual void onCurrentMove(Move /*move*/, int /*number*/) {}
    // A one-line notice for the GUI's log (UCI "info string", xboard "#").
    virtual void onNotice(const char* /*text*/) {}
};

class NullListener : public SearchListener {};
