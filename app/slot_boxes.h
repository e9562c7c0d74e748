// The four slot boxes in the order in which the handlers go through them.
#pragma once

#include <array>

#include "app/window.h"

namespace zt {

inline constexpr std::array<Control, 4> kSlotBoxes = {Control::kSlotBox1, Control::kSlotBox2,
                                                      Control::kSlotBox3, Control::kSlotBox4};

}  // namespace zt
