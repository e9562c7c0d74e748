// The four slot boxes in the order in which the handlers go through them.
#pragma once

#include <array>

#include "shell/controls.h"

namespace zt {

inline constexpr std::array<Control, 4> kSlotBoxes = {Control::选择框1, Control::选择框2,
                                                      Control::选择框3, Control::选择框4};

}  // namespace zt
