// The lists of types the programs register at start: every component table in the product's
// sources is named in its layer's list, and registering again (a second list naming a type, a
// program calling a list twice) leaves one of everything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "app/autopilot.h"
#include "app/register_app.h"
#include "cli/register_cli.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "examples/register_examples.h"

// In namespace hs, not an anonymous one: HS_REGISTER_COMPONENT names the type's registration
// function in the namespace around it.
namespace hs {

TEST(Registration, EveryComponentTableInTheSourcesIsInItsLayersList) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(HS_ASSETS_DIR).parent_path();
    const std::regex table(R"re(^HS_COMPONENT(?:_NAMED)?\((\w+)(?:,\s*"([^"]+)")?\))re");
    int tables = 0;
    for (const char* layer : {"engine", "app", "race", "shooter", "cli", "examples"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / layer)) {
            if (entry.path().extension() != ".cpp") continue;
            std::ifstream in(entry.path());
            std::string line;
            std::smatch m;
            while (std::getline(in, line)) {
                if (!std::regex_search(line, m, table)) continue;
                const std::string name = m[2].matched ? m[2].str() : m[1].str();
                EXPECT_NE(Registry::Find(name), nullptr) << name << " in " << entry.path();
                ++tables;
            }
        }
    }
    EXPECT_GE(tables, 60);
}

TEST(Registration, RegisteringAgainLeavesOneOfEverything) {
    const size_t types = Registry::All().size();
    const size_t systems = SystemRegistry::Factories().size();
    const size_t autopilots = AutopilotRegistry().size();

    RegisterExampleTypes();
    RegisterRunnerTypes();
    RegisterGameTypes();
    HS_REGISTER_COMPONENT(Rigidbody);
    SystemRegistry::Add<PhysicsSystem>();
    RegisterAutopilot("race", nullptr, nullptr);

    EXPECT_EQ(Registry::All().size(), types);
    EXPECT_EQ(SystemRegistry::Factories().size(), systems);
    ASSERT_EQ(AutopilotRegistry().size(), autopilots);
    for (const AutopilotEntry& e : AutopilotRegistry()) EXPECT_TRUE(e.matches) << e.name;
    World w;
    GameObject* go = w.CreateGameObject("body");
    EXPECT_NE(go->AddComponent<Rigidbody>(), nullptr);
}

}  // namespace hs
