#pragma once
// The shooter's modes, held in GameManager::GameMode. Scene files give the number (1, 2, 3)
// or the name ("FPS", "TPS", "TPS_Rewards"); anything else is a load error.
#include <string>
#include <utility>

#include "engine/core/codec.h"

namespace hs {

enum class GameModes {
    FPS = 1,          // first-person player soldier
    TPS = 2,          // third-person; fallen enemies become free soldiers
    TPS_Rewards = 3,  // third-person; fallen enemies drop pickables
};

template <>
struct Codec<GameModes, void> {
    static std::string Name() { return "game mode 1 (FPS), 2 (TPS) or 3 (TPS_Rewards)"; }
    static void Load(GameModes& v, const Json& j, LoadContext& ctx) {
        if (j.is_number_integer()) {
            const int i = j.get<int>();
            if (i >= 1 && i <= 3) {
                v = static_cast<GameModes>(i);
                return;
            }
        } else if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            for (auto [name, mode] :
                 {std::pair{"FPS", GameModes::FPS}, std::pair{"TPS", GameModes::TPS},
                  std::pair{"TPS_Rewards", GameModes::TPS_Rewards}})
                if (s == name) {
                    v = mode;
                    return;
                }
        }
        ctx.Fail("expected " + Name() + ", got " + DescribeJson(j));
    }
    static Json Dump(GameModes v) { return static_cast<int>(v); }
};

}  // namespace hs
