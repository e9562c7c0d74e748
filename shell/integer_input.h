// The whole-number boxes (the new money and new points boxes): what they take from the keyboard and
// how they tidy their text when they lose the focus. Pure; the window applies them.
#pragma once

#include <string_view>

#include "text/text.h"

namespace zt {

// Whether a typed character may go into a whole-number box: characters below 32 (Backspace and
// the clipboard and undo shortcuts) always pass, so pasting is not filtered; of the others only
// '-' and the digits 0-9. IsIntegerInputChar(U'a') == false, IsIntegerInputChar(0x16) == true.
bool IsIntegerInputChar(char32_t ch);

// The tidied text of a whole-number box: read as strtoll does in base 10 (leading white space,
// one optional sign, digits up to the first non-digit; no digits give 0; beyond 64 bits the
// nearest limit), clamped to the 32-bit signed range, written in decimal; 0 becomes "".
// TidyInteger("007") == "7", TidyInteger("-0") == "", TidyInteger("12ab") == "12",
// TidyInteger("99999999999") == "2147483647".
Text TidyInteger(std::string_view content);

}  // namespace zt
