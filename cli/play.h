#pragma once
// `heelsquad play`: the game in a window on the desktop, run by the same runner as `sim` with
// the same scenes, services and options, plus the player's own input.
//
// Without --frames, --dt, --input or --screenshot each frame covers the real time since the
// last one (vsync paced) and the game runs until the player quits. With any of them frames
// have the fixed length --dt (1/60 s by default), so a scripted run plays the same way every
// time; --frames N stops after N frames, and --screenshot FILE.png then writes the last one.
//
// Without --build and --scene the run opens on the title screen (title.json in the assets
// folder, when there is one), where the player picks the heels race or the squad shooter.
#include <memory>
#include <ostream>
#include <string>

#include "cli/sim.h"

namespace hs::cli {

// The title screen's build list, in the assets folder.
inline constexpr const char* kTitleBuild = "title.json";

struct PlayOptions {
    SimOptions run;           // what the runner does; driver, realTime, untilClosed are set here
    bool dtGiven = false;     // --dt was on the command line
    bool buildGiven = false;  // --build was on the command line: no title screen
    // The developer's victory key: holding the right mouse button wins the shooter match.
    bool devVictoryKey = false;
    std::string screenshot;  // PNG of the last frame; needs run.frames
    std::string uiLayout;    // where the last frame's UI elements were drawn (JSON)
    int width = 1280, height = 720;
};

// The window play runs in, made by the window code for the program that opens windows
// (InstallPlayWindow in cli/play_window.h); without one play ends with kExitNoWindow.
using PlayWindowFactory = std::unique_ptr<FrameDriver> (*)(const PlayOptions& options,
                                                           std::ostream& err);
void SetPlayWindow(PlayWindowFactory make);

// Exit status as for sim, and kExitNoWindow when there is no display or no OpenGL 3.3.
int RunPlay(PlayOptions options, std::ostream& out, std::ostream& err);

}  // namespace hs::cli
