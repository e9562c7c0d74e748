// The running-game guard: the editor refuses to work while the game runs.
#pragma once

#include "app/window.h"
#include "platform/processes.h"
#include "text/text.h"

namespace zt {

// The game's image name (UTF-8).
inline constexpr std::string_view kGameImageName = "Vexalia.exe";

// Walks the running processes (platform::VisitProcesses, or a test's own list).
using ProcessWalker = bool (*)(const platform::ProcessVisitor& visit);

// True when some running process has exactly this image name: whole names, byte for byte, after
// folding A-Z to a-z on both sides with kFoldAtoZ. "VEXALIA.EXE" matches "Vexalia.exe";
// "VexaliaLauncher.exe" and "Vexalia.exe.bak" do not. No snapshot of the processes: false.
bool ProcessIsRunning(const Text& name, LetterCase letterCase,
                      ProcessWalker walk = &platform::VisitProcesses);

// Handler of the main window's created event: when a process whose image is "Vexalia.exe"
// (letter case ignored) runs, says "当前游戏已经在运行无法修改！" and ends the program.
void RunningGameGuard(Window& window);
// The same over a given process list.
void RunningGameGuard(Window& window, ProcessWalker walk);

// Whether the game runs now, looked for as RunningGameGuard does. Every press asks, just before
// it keeps a copy and writes: the player may have started the game after the editor, and the
// running game would write its own state back over the edit at its next save.
bool GameIsRunning();
// The process list GameIsRunning walks: platform::VisitProcesses, or a test's own list
// (nullptr puts the system's back).
void SetGameProcessWalker(ProcessWalker walk);

}  // namespace zt
