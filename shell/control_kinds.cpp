#include "shell/control_kinds.h"

#include "shell/integer_input.h"

namespace zt {

const KindBehaviour& BehaviourOf(ControlKind kind) {
  //                                          content focus  clicked flips  filter tidies
  static constexpr KindBehaviour kLabel{false, false, false, false, false, false};
  static constexpr KindBehaviour kEdit{true, true, false, false, false, false};
  static constexpr KindBehaviour kIntegerEdit{true, true, false, false, true, true};
  static constexpr KindBehaviour kCheckBox{false, true, true, true, false, false};
  static constexpr KindBehaviour kButton{false, true, true, false, false, false};
  static constexpr KindBehaviour kGroupBox{false, false, false, false, false, false};
  switch (kind) {
    case ControlKind::kLabel: return kLabel;
    case ControlKind::kEdit: return kEdit;
    case ControlKind::kIntegerEdit: return kIntegerEdit;
    case ControlKind::kCheckBox: return kCheckBox;
    case ControlKind::kButton: return kButton;
    case ControlKind::kGroupBox: return kGroupBox;
  }
  return kLabel;
}

bool AcceptsTypedChar(ControlKind kind, char32_t ch) {
  return !BehaviourOf(kind).filtersTyping || IsIntegerInputChar(ch);
}

std::optional<Text> TidiedOnFocusLoss(ControlKind kind, const Text& content) {
  if (!BehaviourOf(kind).tidiesOnFocusLoss) return std::nullopt;
  Text tidied = TidyInteger(content);
  if (tidied == content) return std::nullopt;
  return tidied;
}

}  // namespace zt
