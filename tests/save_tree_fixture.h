// The fixture of the tests that drive the handlers against a save tree: a fresh tree per test,
// skipped where no tree may be made (under Windows outside the disposable Wine prefix), and no
// injected fault left armed for the next test.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "platform/platform.h"
#include "tests/save_tree.h"

namespace zt::test {

class SaveTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = SaveTree::Refusal()) GTEST_SKIP() << *why;
    tree_.emplace();
  }
  void TearDown() override { platform::faults::Reset(); }
  SaveTree& tree() { return *tree_; }

 private:
  std::optional<SaveTree> tree_;
};

}  // namespace zt::test
