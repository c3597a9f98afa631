#pragma once
// A component that fails must not take the frame (or the program) down with it: the failure
// becomes one error line and the loop goes on with the next component.
#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/services/log.h"

namespace hs {

template <class F>
void Guarded(Log& log, const Component& c, const char* hook, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        log.Error(std::string(c.typeName()) + " on " + c.gameObject().name + ": " + hook +
                  " failed: " + e.what());
    } catch (...) {
        log.Error(std::string(c.typeName()) + " on " + c.gameObject().name + ": " + hook +
                  " failed");
    }
}

}  // namespace hs
