#include "app/messages.h"

#include "platform/platform.h"

namespace zt {

Text Message(std::string_view utf8) { return platform::Utf8ToGbk(utf8); }

}  // namespace zt
