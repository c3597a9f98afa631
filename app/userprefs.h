#pragma once
// The outcome flags of the current level run: the first of the finish and the rivals'
// final approach to find isGameEnd clear decides the run, so one level run reports exactly
// one outcome. Re-armed by the two ":Start" senders (the boot step and every level start).

namespace hs {

struct Userprefs {
    Userprefs() = delete;  // static state only
    static inline bool isGameEnd = false;
    static inline bool isWin = false;  // recorded with isGameEnd; nothing reads it back
};

}  // namespace hs
