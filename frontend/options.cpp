#include "frontend/options.h"

#include <strings.h>

#include <cstring>

#include "book/book.h"
#include "book/bookfile.h"
#include "frontend/application.h"
#include "frontend/commandtext.h"
#include "frontend/config.h"
#include "frontend/engine.h"
#include "frontend/output.h"
#include "frontend/textnumber.h"
#include "search/pvline.h"
#include "search/syzygy.h"
#include "search/threads.h"
#include "search/tt.h"

namespace {

constexpr int MaxMoveOverheadMs = 5000;

bool isTrue(const char* value) { return startsWith(value, "true"); }

i32 spinOf(const OptionDef& def, const char* value) { return i32(spinValue(def, readNumber(value))); }

void applyHash(Options& o, const OptionDef& def, const char* value) {
    const i32 mb = spinOf(def, value);
    o.engine->game.hashSizeMb = mb;
    allocateTable(u32(mb));
}

void applyThreads(Options& o, const OptionDef& def, const char* value) {
    setSearchThreads(*o.engine, spinOf(def, value));
}

void applyPonder(Options& o, const OptionDef&, const char* value) {
    Engine& e = *o.engine;
    if (isTrue(value)) {
        e.game.ponder = 1;
        return;
    }
    e.game.ponder = 0;
    // A ponder search running now watches the clock from here on; one that is
    // already being stopped keeps its flag, with which its end takes the
    // expected move back.
    if (!e.stopping()) e.ponderhit();
}

// Loads the book file named in the Application; on failure the book is off.
void loadNamedBook(Options& o) {
    if (!loadBook(o.engine->game, o.app->bookFile)) {
        printLine("%sbook file not found", o.notePrefix);
        o.app->useBook = 0;
    }
}

void applyOwnBook(Options& o, const OptionDef&, const char* value) {
    if (isTrue(value)) {
        o.app->useBook = 1;
        loadNamedBook(o);
    } else {
        o.app->useBook = 0;
        o.engine->game.bookUsable = 0;
        clearBook();
    }
}

void applyBookFile(Options& o, const OptionDef&, const char* value) {
    // No file has an empty name; one longer than any usable file name is
    // refused too. The previous name stays.
    if (*value == '\0' || !storeBookFileName(*o.app, value)) return;
    if (o.app->useBook == 1) loadNamedBook(o);
}

void applyClearHash(Options&, const OptionDef&, const char*) { clearTable(); }

void applyChess960(Options& o, const OptionDef&, const char* value) { o.engine->game.chess960 = isTrue(value) ? 1 : 0; }

// A search copies the limits when it starts: the running one keeps its count.
void applyMultiPv(Options& o, const OptionDef& def, const char* value) {
    o.engine->game.limits.multiPv = spinOf(def, value);
}

void applyStrength(Options& o) {
    o.engine->game.strength = strengthAt(o.limitStrength ? o.requestedElo : MaxStrengthElo);
}

void applyLimitStrength(Options& o, const OptionDef&, const char* value) {
    o.limitStrength = isTrue(value);
    applyStrength(o);
}

void applyElo(Options& o, const OptionDef& def, const char* value) {
    o.requestedElo = spinOf(def, value);
    applyStrength(o);
}

void applyMoveOverhead(Options& o, const OptionDef& def, const char* value) {
    o.engine->game.moveOverheadMs = spinOf(def, value);
}

#ifndef QUORLE_NO_SYZYGY
// The tables are global and every search thread reads them and the probe
// settings: these options are applied only while no search runs.
void applySyzygyPath(Options& o, const OptionDef&, const char* value) {
    char text[96];
    describeTablebaseFiles(loadTablebases(value), text, sizeof text);
    printLine("%s%s", o.notePrefix, text);
}

void applySyzygyProbeDepth(Options&, const OptionDef& def, const char* value) {
    tablebaseOptions().probeDepth = spinOf(def, value);
}

void applySyzygy50MoveRule(Options&, const OptionDef&, const char* value) {
    tablebaseOptions().rule50 = isTrue(value);
}

void applySyzygyProbeLimit(Options&, const OptionDef& def, const char* value) {
    tablebaseOptions().probeLimit = spinOf(def, value);
}

// quorle.ini may have set them: the listing shows the settings in force.
void shownSyzygyPath(char* out, size_t size) { snprintf(out, size, "%s", tablebasePath()); }
void shownSyzygyProbeDepth(char* out, size_t size) { snprintf(out, size, "%d", tablebaseOptions().probeDepth); }
void shownSyzygy50MoveRule(char* out, size_t size) {
    snprintf(out, size, "%s", tablebaseOptions().rule50 ? "true" : "false");
}
void shownSyzygyProbeLimit(char* out, size_t size) { snprintf(out, size, "%d", tablebaseOptions().probeLimit); }
#endif

using T = OptionType;
using W = OptionTiming;

// quorle.ini's LogLevel and LogFormat keys name no option: the program keeps
// no log, and the reader passes over them like any unknown key.
const OptionDef Table[] = {
    {"Hash", T::Spin, DefaultHashMegabytes, MinHashMegabytes, MaxHashMegabytes, nullptr, false, W::AfterSearch,
     applyHash, "Hash", &Application::hashSizeMb, nullptr, nullptr},
    {"Threads", T::Spin, 1, 1, MaxSearchThreads, nullptr, false, W::AtOnce, applyThreads, "Threads",
     &Application::threads, nullptr, nullptr},
    {"Ponder", T::Check, 0, 0, 1, nullptr, false, W::AtOnce, applyPonder, nullptr, nullptr, nullptr, nullptr},
    {"OwnBook", T::Check, 0, 0, 1, nullptr, false, W::AfterSearch, applyOwnBook, "Book", &Application::useBook,
     nullptr, nullptr},
    {"Book File", T::String, 0, 0, 0, DefaultBookFileName, false, W::AfterSearch, applyBookFile, "BookFile",
     nullptr, &Application::bookFile, nullptr},
    {"Clear Hash", T::Button, 0, 0, 0, nullptr, false, W::AfterSearch, applyClearHash, nullptr, nullptr, nullptr,
     nullptr},
    {"UCI_Chess960", T::Check, 0, 0, 1, nullptr, false, W::AfterSearch, applyChess960, nullptr, nullptr, nullptr,
     nullptr},
    {"MultiPV", T::Spin, 1, 1, MaxMultiPv, nullptr, false, W::AtOnce, applyMultiPv, nullptr, nullptr, nullptr,
     nullptr},
    {"UCI_LimitStrength", T::Check, 0, 0, 1, nullptr, false, W::AtOnce, applyLimitStrength, "UseStrength",
     &Application::useStrength, nullptr, nullptr},
    {"UCI_Elo", T::Spin, MaxStrengthElo, MinStrengthElo, MaxStrengthElo, nullptr, true, W::AtOnce, applyElo,
     "StrengthELO", &Application::strengthElo, nullptr, nullptr},
    {"Move Overhead", T::Spin, 0, 0, MaxMoveOverheadMs, nullptr, false, W::AtOnce, applyMoveOverhead, "MoveOverhead",
     &Application::moveOverheadMs, nullptr, nullptr},
#ifndef QUORLE_NO_SYZYGY
    {"SyzygyPath", T::String, 0, 0, 0, "<empty>", false, W::AfterSearch, applySyzygyPath, "SyzygyPath", nullptr,
     &Application::syzygyPath, shownSyzygyPath},
    {"SyzygyProbeDepth", T::Spin, 1, MinSyzygyProbeDepth, MaxSyzygyProbeDepth, nullptr, false, W::AfterSearch,
     applySyzygyProbeDepth, "SyzygyProbeDepth", &Application::syzygyProbeDepth, nullptr, shownSyzygyProbeDepth},
    {"Syzygy50MoveRule", T::Check, 1, 0, 1, nullptr, false, W::AfterSearch, applySyzygy50MoveRule,
     "Syzygy50MoveRule", &Application::syzygy50MoveRule, nullptr, shownSyzygy50MoveRule},
    {"SyzygyProbeLimit", T::Spin, MaxSyzygyProbeLimit, 0, MaxSyzygyProbeLimit, nullptr, false, W::AfterSearch,
     applySyzygyProbeLimit, "SyzygyProbeLimit", &Application::syzygyProbeLimit, nullptr, shownSyzygyProbeLimit},
#endif
};
constexpr int TableSize = int(sizeof Table / sizeof Table[0]);
static_assert(TableSize <= Options::PendingCapacity);

// setoption's value: "value " and then a value that neither is empty nor
// starts with a blank.
const char* valueAfter(const char* text) {
    if (!startsWith(text, "value ")) return nullptr;
    const char* v = text + 6;
    return *v == '\0' || *v == ' ' ? nullptr : v;
}

}  // namespace

const OptionDef* optionTable(int& count) {
    count = TableSize;
    return Table;
}

const OptionDef* findOption(const char* name) {
    for (const OptionDef& def : Table)
        if (strcasecmp(def.name, name) == 0) return &def;
    return nullptr;
}

i64 spinValue(const OptionDef& def, i64 n) {
    if (def.unsignedValue && (n < 0 || n > def.max)) return def.max;
    return clampNumber(n, def.min, def.max);
}

void presetFromIni(Application& app, const OptionDef& def, const char* text) {
    if (def.type == OptionType::String) {
        char* field = app.*def.iniText;
        const size_t length = strnlen(text, BookFileNameSize);
        if (length < BookFileNameSize) memcpy(field, text, length + 1);
        return;
    }
    i64 n = parseDecimal(text);
    if (def.type == OptionType::Check && startsWith(text, "true")) n = 1;
    app.*def.iniSetting = i32(def.type == OptionType::Spin ? spinValue(def, n) : n);
}

void Options::printUciList() const {
    for (const OptionDef& def : Table) {
        // A path of up to 4095 characters; printLine cuts the line there too.
        char shown[MaxSyzygyPathLength + 1];
        if (def.shownDefault != nullptr) {
            def.shownDefault(shown, sizeof shown);
        } else if (def.type == T::Spin) {
            snprintf(shown, sizeof shown, "%lld", static_cast<long long>(def.defaultValue));
        } else if (def.type == T::Check) {
            snprintf(shown, sizeof shown, "%s", def.defaultValue ? "true" : "false");
        } else {
            snprintf(shown, sizeof shown, "%s", def.defaultText ? def.defaultText : "");
        }
        switch (def.type) {
            case T::Spin:
                printLine("option name %s type spin default %s min %lld max %lld", def.name, shown,
                          static_cast<long long>(def.min), static_cast<long long>(def.max));
                break;
            case T::Check:
                printLine("option name %s type check default %s", def.name, shown);
                break;
            case T::String:
                printLine("option name %s type string default %s", def.name, shown);
                break;
            case T::Button:
                printLine("option name %s type button", def.name);
                break;
            case T::Combo:
                printLine("option name %s type combo default %s", def.name, def.defaultText);
                break;
        }
    }
}

namespace {

// How xboard's option dialog shows an option; nullptr for the options it
// sets through features of its own (Hash: memory, Threads: cores), or does
// not need (Ponder: hard and easy; Chess960: the variant).
const char* xboardKind(const OptionDef& def) {
    switch (def.type) {
        case T::Spin:
            return strcasecmp(def.name, "Hash") == 0 || strcasecmp(def.name, "Threads") == 0 ? nullptr : "-spin";
        case T::Check:
            return strcasecmp(def.name, "Ponder") == 0 || strcasecmp(def.name, "UCI_Chess960") == 0 ? nullptr
                                                                                                  : "-check";
        case T::String:
            return strcasecmp(def.name, "SyzygyPath") == 0 ? "-path" : "-file";
        case T::Button:
            return "-button";
        case T::Combo:
            return nullptr;
    }
    return nullptr;
}

}  // namespace

void Options::printXboardList() const {
    for (const OptionDef& def : Table) {
        const char* kind = xboardKind(def);
        if (kind == nullptr) continue;
        // The setting in force: quorle.ini presets the Application's fields,
        // which the xboard start-up applied.
        char shown[MaxSyzygyPathLength + 1];
        if (def.shownDefault != nullptr) {
            def.shownDefault(shown, sizeof shown);
            if (def.type == T::Check) snprintf(shown, sizeof shown, "%d", strcmp(shown, "true") == 0 ? 1 : 0);
        } else if (def.iniText != nullptr) {
            snprintf(shown, sizeof shown, "%s", app->*def.iniText);
        } else if (def.iniSetting != nullptr) {
            const i64 n = app->*def.iniSetting;
            snprintf(shown, sizeof shown, "%lld",
                     static_cast<long long>(def.type == T::Spin ? spinValue(def, n) : n != 0 ? 1 : 0));
        } else if (strcasecmp(def.name, "MultiPV") == 0) {
            snprintf(shown, sizeof shown, "%d", engine->game.limits.multiPv);
        } else {
            snprintf(shown, sizeof shown, "%lld", static_cast<long long>(def.defaultValue));
        }
        if (def.type == T::Spin)
            printLine("feature option=\"%s %s %s %lld %lld\"", def.name, kind, shown,
                      static_cast<long long>(def.min), static_cast<long long>(def.max));
        else if (def.type == T::Button)
            printLine("feature option=\"%s %s\"", def.name, kind);
        else
            printLine("feature option=\"%s %s %s\"", def.name, kind, shown);
    }
}

bool Options::setFromXboard(const char* args) {
    const char* equals = strchr(args, '=');
    const size_t nameLength = equals ? size_t(equals - args) : strlen(args);
    for (const OptionDef& def : Table) {
        if (xboardKind(def) == nullptr || strlen(def.name) != nameLength ||
            strncasecmp(def.name, args, nameLength) != 0)
            continue;
        if (def.type == T::Button) {
            set(def, nullptr);
        } else if (equals != nullptr && def.type == T::Check) {
            set(def, readNumber(equals + 1) != 0 ? "true" : "false");
        } else if (equals != nullptr) {
            set(def, equals + 1);
        }
        return true;
    }
    return false;
}

void Options::setFromUci(const char* args) {
    if (!startsWith(args, "name ")) return;
    const char* name = args + 5;
    for (const OptionDef& def : Table) {
        const size_t length = strlen(def.name);
        if (strncasecmp(name, def.name, length) != 0) continue;
        if (def.type == T::Button) {
            // Whatever follows the name: a button takes no value.
            set(def, nullptr);
            return;
        }
        // A string may be empty: "name X value" or just "name X" (GUIs send
        // both for an emptied field).
        if (def.type == T::String && (name[length] == '\0' || strcmp(name + length, " value") == 0)) {
            set(def, "");
            return;
        }
        if (name[length] != ' ') continue;
        if (const char* value = valueAfter(name + length + 1)) set(def, value);
        return;
    }
    // No option has that name (up to " value", if any).
    for (const OptionDef& def : Table) {
        const size_t length = strlen(def.name);
        if (strncasecmp(name, def.name, length) == 0 && (name[length] == '\0' || name[length] == ' ')) return;
    }
    const char* end = strstr(name, " value");
    const int shown = int(end ? end - name : strlen(name));
    printLine("info string unknown option %.*s", shown > 64 ? 64 : shown, name);
}

bool Options::set(const char* name, const char* value) {
    const OptionDef* def = findOption(name);
    if (def == nullptr) return false;
    set(*def, value);
    return true;
}

void Options::set(const OptionDef& def, const char* value) {
    if (def.timing == OptionTiming::AtOnce || !searchRunning()) {
        def.apply(*this, def, value);
        return;
    }
    // Held until the search ends; an earlier change of the same option gives way.
    int slot = 0;
    while (slot < pendingCount && pending[slot].def != &def) ++slot;
    if (slot < pendingCount) {
        for (int i = slot + 1; i < pendingCount; ++i) pending[i - 1] = std::move(pending[i]);
        --pendingCount;
    }
    Pending& p = pending[pendingCount++];
    p.def = &def;
    p.button = value == nullptr;
    p.value = value ? value : "";
}

void Options::applyPendingOptions() {
    // An option applied here never runs into a search, so nothing is added meanwhile.
    const int count = pendingCount;
    pendingCount = 0;
    for (int i = 0; i < count; ++i) {
        Pending& p = pending[i];
        p.def->apply(*this, *p.def, p.button ? nullptr : p.value.c_str());
        p.value.clear();
    }
}

bool Options::searchRunning() const { return engine->searching(); }
