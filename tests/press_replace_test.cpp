// What 修改金钱和点数 does when the slot file changes, or is more than one file, between the checks
// of the press and the replace: driven through the headless window against a save tree, with the
// fault seam letting the game save at the exact moment the editor writes its copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/handlers.h"
#include "app/messages.h"
#include "app/slot_records.h"
#include "platform/platform.h"
#include "shell/headless/headless_window.h"
#include "tests/save_tree_fixture.h"

namespace zt {
namespace {

using test::SaveText;

constexpr Control kBoxes[] = {Control::kSlotBox1, Control::kSlotBox2, Control::kSlotBox3,
                              Control::kSlotBox4};

class PressReplaceTest : public test::SaveTreeTest {
 protected:
  void SetUp() override {
    test::SaveTreeTest::SetUp();
    ForgetSlotRecords();
  }

  // 查找公司名 and a tick of the box that names `slot`; then the new values and the press.
  void LoadAndWrite(HeadlessWindow& w, const Text& slot, const Text& money, const Text& points,
                    const std::function<void()>& beforePress = {}) {
    w.Click(Control::kFindSlotsButton);
    bool ticked = false;
    for (Control box : kBoxes) {
      if (w.GetCaption(box) == slot) {
        w.Click(box);
        ticked = true;
        break;
      }
    }
    ASSERT_TRUE(ticked) << "no slot box names " << platform::GbkToUtf8(slot);
    w.Type(Control::kNewMoneyBox, money);
    w.Type(Control::kNewPointsBox, points);
    if (beforePress) beforePress();
    w.Click(Control::kWriteButton);
  }
};

// The game saves while the editor writes its copy (after the check of the press, before the
// replace): the check right before the replace sees it, and the game's save stays.
TEST_F(PressReplaceTest, AGameSaveLandingWhileTheCopyIsMadeIsNotWrittenOver) {
  const Bytes loaded = SaveText("1500", "12");
  const Bytes game = SaveText("1600", "13") + "quarter=2\r\n";
  tree().WriteSlotFile("slot", loaded);
  HeadlessWindow w;
  LoadAndWrite(w, "slot", "2000", "30", [&] {
    // The first rename of the press is the one that puts the copy in place.
    platform::faults::Before(platform::faults::Call::kRename, 1,
                             [&] { tree().WriteSlotFile("slot", game); });
  });
  EXPECT_EQ(w.Messages(), std::vector<Text>{Message(kChangedSinceLoadMessage)});
  EXPECT_EQ(tree().ReadSlotFile("slot"), game);
  const std::vector<std::string> copies = tree().Copies("slot");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(test::ReadBytes(tree().BackupFolder("slot") / copies[0]), loaded);
  const std::vector<std::string> files = test::Listing(tree().SlotFile("slot").parent_path());
  EXPECT_EQ(files, std::vector<std::string>{"ini.txt"});
}

// A slot file with a second name: the press writes nothing and says why; both names keep the
// same bytes.
TEST_F(PressReplaceTest, AHardLinkedSaveIsRefused) {
  const Bytes loaded = SaveText("1500", "12");
  tree().WriteSlotFile("slot", loaded);
  const std::filesystem::path other = tree().SlotFile("slot").parent_path() / "ini-link.txt";
  std::error_code error;
  std::filesystem::create_hard_link(tree().SlotFile("slot"), other, error);
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();
  HeadlessWindow w;
  LoadAndWrite(w, "slot", "2000", "30");
  EXPECT_EQ(w.Messages(), std::vector<Text>{Message(kHardLinkedMessage)});
  EXPECT_EQ(tree().ReadSlotFile("slot"), loaded);
  EXPECT_EQ(test::ReadBytes(other), loaded);
}

}  // namespace
}  // namespace zt
