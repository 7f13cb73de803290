// The tools over the program's Engine: the seam they drive it through, and
// the table of the protocols' commands that run them. This layer alone
// knows both the front end and the tools.
#pragma once
#include "tools/toolengine.h"

struct Engine;

class EngineTools : public ToolEngine {
public:
    explicit EngineTools(Engine& engine) : engine(engine) {}

    void start(int hashMb) override;
    void release() override;
    void newGame() override;
    bool setPosition(const char* fen) override;
    SearchResult search() override;
    Position& position() override;
    Searcher& searcher() override;
    SearchLimits& limits() override;
    Strength& strength() override;
    int hashSizeMb() const override;
    void setBookUsable(bool usable) override;
    bool bookUsable() const override;

private:
    Engine& engine;
};

// Gives the protocols their tool commands: perftd, perft, divide (depth after
// the first blank; a line without a blank runs nothing) and bench (UCI only;
// "bench" or "bench N").
void installToolCommands();
