#include "shell/control_kinds.h"

#include "shell/integer_input.h"

namespace zt {

const KindBehaviour& BehaviourOf(ControlKind kind) {
  static constexpr KindBehaviour kLabel{};
  static constexpr KindBehaviour kEdit{.holdsContent = true, .takesFocus = true};
  static constexpr KindBehaviour kIntegerEdit{
      .holdsContent = true, .takesFocus = true, .filtersTyping = true, .tidiesOnFocusLoss = true};
  static constexpr KindBehaviour kCheckBox{
      .takesFocus = true, .raisesClicked = true, .flipsOnClick = true};
  static constexpr KindBehaviour kButton{.takesFocus = true, .raisesClicked = true};
  static constexpr KindBehaviour kGroupBox{};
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
