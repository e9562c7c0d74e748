// Everything the editor says to the player, in one place (UTF-8; shown as code page 936 text
// through Message()). Every box is titled kMessageTitle and has one OK button.
#pragma once

#include <string_view>

#include "text/text.h"

namespace zt {

inline constexpr std::string_view kMessageTitle = "信息：";

// At start, when the game runs; the editor then ends.
inline constexpr std::string_view kGameRunningMessage = "当前游戏已经在运行无法修改！";
// More than four slot folders; the editor then ends.
inline constexpr std::string_view kTooManySlotsMessage = "暂时不支持超过4个存档！";
// The new values are in the slot file.
inline constexpr std::string_view kChangedMessage = "您的游戏已经修改！";
// The slot file could not be read back or replaced; it keeps its bytes.
inline constexpr std::string_view kWriteFailedMessage = "修改失败，存档文件无法写入！";
// Nothing was loaded for the ticked slot (its file was missing, empty or unreadable).
inline constexpr std::string_view kNothingLoadedMessage = "没有读取到存档内容，无法修改！";
// The slot file holds bytes that a rewrite would not keep (invalid UTF-8, characters code page
// 936 cannot write, a zero byte).
inline constexpr std::string_view kUnkeepableMessage =
    "存档含有无法保留的字符，为保护存档未作修改！";
// The copy of the slot file that must be kept before it is replaced could not be made (the
// folder for copies cannot be created, a full disk, ...); the slot file keeps its bytes.
inline constexpr std::string_view kBackupFailedMessage = "无法备份存档，为保护存档未作修改！";
// The slot file holds bytes that neither the last load of the slot read nor this editor wrote
// (the game or a sync rewrote it after the tick); nothing is written and no copy is made.
inline constexpr std::string_view kChangedSinceLoadMessage =
    "存档在读取后已被改动，请重新勾选该存档后再修改！";

// The slot file has more than one name (a hard link): replacing it would give this name the new
// values and leave the other names with the old save, so nothing is written.
inline constexpr std::string_view kHardLinkedMessage = "存档文件存在硬链接，为保护存档未作修改！";

// A player message as the window shows it: code page 936 text.
Text Message(std::string_view utf8);

}  // namespace zt
