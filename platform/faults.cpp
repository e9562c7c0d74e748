// The fault seam's bookkeeping, shared by both platforms: which faults are armed and how many
// calls of each kind the stand-ins have seen. Plain statics without locks: only tests arm faults,
// from one thread, and unarmed the stand-ins are not in the table at all.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/platform.h"
#include "platform/syscalls.h"

namespace zt::platform::faults {
namespace {

struct Armed {
  Fault fault;
  int before;  // calls of the kind made before the fault was armed
};

struct State {
  std::array<Armed, 16> armed;
  std::size_t armedCount = 0;
  std::array<int, kCallKinds> calls{};
  std::array<int, kCallKinds> fired{};
  std::array<bool, kCallKinds> standing{};  // the stand-ins are in the table
  bool recording = false;
  std::vector<SeenCall> seen;
  struct Hook {
    Call call;
    int at;  // the count of calls of the kind at which it runs
    std::function<void()> action;
  };
  std::vector<Hook> hooks;
};

State& Current() {
  static State state;
  return state;
}

std::size_t Index(Call call) { return static_cast<std::size_t>(call); }

[[noreturn]] void Refuse(const char* why) {
  std::fputs("faults::Arm: ", stderr);
  std::fputs(why, stderr);
  std::fputs("\n", stderr);
  std::abort();
}

// Puts the stand-ins for `call` in the table, once.
void Stand(State& s, Call call) {
  const std::size_t k = Index(call);
  if (!s.standing[k]) {
    s.standing[k] = true;
    UseStandIns(call, true);
  }
}

}  // namespace

void Arm(const Fault& fault) {
  State& s = Current();
  if (fault.nth < 1) Refuse("nth counts from 1");
  if (fault.error == 0) Refuse("error 0 is no failure");
  if (fault.error == kShortTransfer && fault.call != Call::kRead && fault.call != Call::kWrite) {
    Refuse("only reads and writes can be short");
  }
  if (s.armedCount == s.armed.size()) Refuse("too many faults armed at once");
  s.armed[s.armedCount++] = Armed{fault, s.calls[Index(fault.call)]};
  Stand(s, fault.call);
}

void StartRecording() {
  State& s = Current();
  s.recording = true;
  for (int k = 0; k < kCallKinds; ++k) Stand(s, static_cast<Call>(k));
}

const std::vector<SeenCall>& Recorded() { return Current().seen; }

bool Recording() { return Current().recording; }

void Before(Call call, int nth, std::function<void()> action) {
  State& s = Current();
  if (nth < 1) Refuse("nth counts from 1");
  s.hooks.push_back({call, s.calls[Index(call)] + nth, std::move(action)});
  Stand(s, call);
}

void Reset() {
  State& s = Current();
  for (int k = 0; k < kCallKinds; ++k) {
    if (s.standing[static_cast<std::size_t>(k)]) UseStandIns(static_cast<Call>(k), false);
  }
  s = State{};
}

int Fired(Call call) { return Current().fired[Index(call)]; }

int Fired() {
  int total = 0;
  for (int n : Current().fired) total += n;
  return total;
}

int Calls(Call call) { return Current().calls[Index(call)]; }

bool NextCall(Call call, int* error, std::string what) {
  State& s = Current();
  const std::size_t k = Index(call);
  const int made = ++s.calls[k];
  if (s.recording) s.seen.push_back(SeenCall{call, std::move(what)});
  for (State::Hook& hook : s.hooks) {
    if (hook.call == call && hook.at == made && hook.action) {
      const std::function<void()> action = std::move(hook.action);
      hook.action = nullptr;
      action();
    }
  }
  for (std::size_t i = 0; i < s.armedCount; ++i) {
    const Armed& a = s.armed[i];
    if (a.fault.call != call) continue;
    const int nth = made - a.before;
    if (nth == a.fault.nth || (nth > a.fault.nth && a.fault.times == Times::kFromThenOn)) {
      ++s.fired[k];
      *error = a.fault.error;
      return true;
    }
  }
  return false;
}

}  // namespace zt::platform::faults

namespace zt::platform {

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    native_ = other.release();
  }
  return *this;
}

File::~File() { Close(); }

}  // namespace zt::platform
