// Failing each system call of an operation in turn, through the fault seam (platform/platform.h).
//
//   test::FailEachCall(prepare, run, test::kIoFailure, [&](const test::FailedCall& failed) {
//     ... what must hold after the run in which failed.what failed ...
//   });
//
// The operation runs once with every call recorded; then once per recorded call, with that call
// (the nth of its kind) failing with the error given. The calls before it are the same in each
// run, so the nth call of its kind is that very call. `prepare` makes the files afresh before
// each run. With `only`, just the calls it chooses fail (an operation of a thousand calls).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zt::test {

// A call of a recorded sequence: what it was asked, with every path cut to its last name (the
// folder of a test differs from run to run).
std::string ShortCall(const std::string& what);

// The calls `run` makes, each as ShortCall gives it.
inline std::vector<std::string> RecordCalls(const std::function<void()>& run) {
  platform::faults::Reset();
  platform::faults::StartRecording();
  run();
  std::vector<std::string> calls;
  for (const platform::faults::SeenCall& seen : platform::faults::Recorded())
    calls.push_back(ShortCall(seen.what));
  platform::faults::Reset();
  return calls;
}

struct FailedCall {
  std::size_t index;  // in the recorded sequence
  std::string what;   // as ShortCall gives it
};

inline void FailEachCall(const std::function<void()>& prepare, const std::function<void()>& run,
                         int error, const std::function<void(const FailedCall&)>& check,
                         platform::faults::Times times = platform::faults::Times::kOnce,
                         const std::function<bool(const FailedCall&)>& only = nullptr) {
  namespace faults = platform::faults;
  prepare();
  faults::Reset();
  faults::StartRecording();
  run();
  const std::vector<faults::SeenCall> calls = faults::Recorded();
  faults::Reset();
  ASSERT_FALSE(calls.empty()) << "the operation made no system call";
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const FailedCall failed{i, ShortCall(calls[i].what)};
    if (only && !only(failed)) continue;
    SCOPED_TRACE("failing call " + std::to_string(i) + ": " + failed.what);
    int nth = 0;
    for (std::size_t j = 0; j <= i; ++j) nth += calls[j].call == calls[i].call ? 1 : 0;
    prepare();
    faults::Arm({calls[i].call, nth, error, times});
    run();
    const bool fired = faults::Fired() > 0;
    faults::Reset();
    EXPECT_TRUE(fired);
    check(failed);
  }
}

inline std::string ShortCall(const std::string& what) {
  std::string out;
  std::size_t start = 0;
  while (start <= what.size()) {
    std::size_t end = what.find(' ', start);
    if (end == std::string::npos) end = what.size();
    std::string word = what.substr(start, end - start);
    while (word.size() > 1 && (word.back() == '/' || word.back() == '\\')) word.pop_back();
    const std::size_t slash = word.find_last_of("\\/");
    if (slash != std::string::npos && slash + 1 < word.size()) word = word.substr(slash + 1);
    if (word.starts_with("zentravo-test-")) word = "<folder>";
    if (!out.empty()) out += ' ';
    out += word;
    start = end + 1;
  }
  return out;
}

}  // namespace zt::test
