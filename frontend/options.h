// The engine's options, each declared once: name, kind, default and range,
// the quorle.ini key that presets it, when a change may reach the engine and
// what applying it does. The UCI listing and setoption, the xboard commands
// that set options and quorle.ini all go through this table.
#pragma once
#include <cstddef>
#include <string>

#include "board/types.h"
#include "eval/strength.h"

#include "frontend/application.h"

struct Engine;
class Options;

enum class OptionType { Spin, Check, String, Button, Combo };

// When a new value may reach the engine.
enum class OptionTiming {
    AtOnce,       // a running search works on its own copy, or is meant to see the change
    AfterSearch,  // would change what a running search uses: held until that search ends
};

struct OptionDef {
    const char* name;  // compared without regard to case
    OptionType type;
    i64 defaultValue;         // spin; check: 0 or 1
    i64 min, max;             // spin
    const char* defaultText;  // string
    // Spin values are read as unsigned: a negative number lies above the range.
    bool unsignedValue;
    OptionTiming timing;
    // Applies the value text (nullptr for a button) to the engine.
    void (*apply)(Options& options, const OptionDef& def, const char* value);
    // The quorle.ini key that presets the setting, and the Application field
    // that keeps it (iniSetting for spins and checks, iniText for strings).
    const char* iniKey;
    i32 Application::* iniSetting;
    char (Application::* iniText)[BookFileNameSize];
    // The default the UCI listing shows when it is the setting in force rather
    // than a fixed value (quorle.ini presets it in both protocols); nullptr
    // for the fixed defaults above.
    void (*shownDefault)(char* out, std::size_t size);
};

// The table, in the order of the UCI listing.
const OptionDef* optionTable(int& count);
// The option of that name, any case; nullptr when there is none.
const OptionDef* findOption(const char* name);
// A spin value within the option's range: clamped, or for an unsigned option
// a value above the range (or negative) becomes the maximum.
i64 spinValue(const OptionDef& def, i64 n);
// quorle.ini's text for the option stored into the Application (before any
// protocol runs): spins kept within their range, checks as the number given
// (or true/false), strings as given unless longer than the Application holds.
void presetFromIni(Application& app, const OptionDef& def, const char* text);

// The options of one protocol session over the Engine and the Application.
class Options {
public:
    Options(Engine& engine, Application& app) : engine(&engine), app(&app) {}

    // The "option name ..." lines of the UCI listing.
    void printUciList() const;
    // The arguments of a UCI "setoption " line: "name <name> value <value>",
    // or "name <name>" for a button. Anything else is ignored.
    void setFromUci(const char* args);
    // The xboard "feature option=..." lines of the options an xboard user
    // sets from the GUI (threads and the table size have features of their
    // own: smp and memory), each showing the setting in force.
    void printXboardList() const;
    // The arguments of an xboard "option " line: "NAME=VALUE", or "NAME" for
    // a button; checks come as 0 or 1. False when no listed option has the name.
    bool setFromXboard(const char* args);
    // Sets the option of that name (any case) from its value text (nullptr for
    // a button). False when no option has the name.
    bool set(const char* name, const char* value);
    void set(const OptionDef& def, const char* value);
    // Applies, in the order they came, the changes held back while a search
    // ran. Called once each search has ended.
    void applyPendingOptions();
    bool hasPendingOptions() const { return pendingCount > 0; }
    static constexpr int PendingCapacity = 16;  // more than there are options

    Engine* engine;
    Application* app;
    // Starts the notes an option prints (tables loaded, book file missing):
    // UCI's "info string ", xboard's "# ".
    const char* notePrefix = "info string ";

    // UCI_Elo weakens the engine only while UCI_LimitStrength is on; both are
    // kept so that the GUI may send them in either order.
    bool limitStrength = false;
    i32 requestedElo = MaxStrengthElo;  // already within 1000..2600

private:
    bool searchRunning() const;

    struct Pending {
        const OptionDef* def = nullptr;
        bool button = false;
        std::string value;
    };
    // At most one change per option: a later one replaces it (and goes last).
    Pending pending[PendingCapacity];
    int pendingCount = 0;
};
