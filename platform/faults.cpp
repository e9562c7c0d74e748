#include "platform/platform.h"

namespace zt::platform::faults {
namespace {

struct Armed {
  bool active = false;
  Step step = Step::kOpen;
  int remaining = 0;  // calls of `step` still to pass before the one that fails
  IoError error = IoError::kNone;
  bool fired = false;
};

Armed& State() {
  static Armed state;
  return state;
}

}  // namespace

void FailNth(Step step, int n, IoError error) {
  State() = Armed{true, step, n - 1, error, false};
}

void Reset() { State() = Armed{}; }

int Fired() { return State().fired ? 1 : 0; }

bool ShouldFail(Step step, IoError* error) {
  Armed& s = State();
  if (!s.active || s.step != step) return false;
  if (s.remaining-- > 0) return false;
  s.active = false;
  s.fired = true;
  if (error) *error = s.error;
  return true;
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
