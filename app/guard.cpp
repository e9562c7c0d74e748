#include "app/guard.h"

#include "app/messages.h"
#include "platform/platform.h"

namespace zt {

namespace {

ProcessWalker& GameProcessWalker() {
  static ProcessWalker walk = &platform::VisitProcesses;
  return walk;
}

}  // namespace

bool ProcessIsRunning(const Text& name, LetterCase letterCase, ProcessWalker walk) {
  const bool caseSensitive = letterCase == LetterCase::kExact;
  const Text wanted = caseSensitive ? name : TextToLower(name);
  bool found = false;
  walk([&](const Text& imageName) {
    const Text entry = caseSensitive ? imageName : TextToLower(imageName);
    found = TextCompare(wanted, entry) == 0;
    return found;
  });
  return found;
}

void RunningGameGuard(Window& window, ProcessWalker walk) {
  if (ProcessIsRunning(platform::Utf8ToGbk(kGameImageName), LetterCase::kFoldAtoZ, walk)) {
    window.ShowMessage(Message(kGameRunningMessage));
    window.EndProgram();
  }
}

void RunningGameGuard(Window& window) { RunningGameGuard(window, &platform::VisitProcesses); }

bool GameIsRunning() {
  return ProcessIsRunning(platform::Utf8ToGbk(kGameImageName), LetterCase::kFoldAtoZ,
                          GameProcessWalker());
}

void SetGameProcessWalker(ProcessWalker walk) {
  GameProcessWalker() = walk != nullptr ? walk : &platform::VisitProcesses;
}

}  // namespace zt
