// Everything the editor says to the player, in one place (UTF-8; shown as code page 936 text
// through Message()). Every box is titled kMessageTitle and has one OK button.
#pragma once

#include <string_view>

#include "text/text.h"

namespace zt {

inline constexpr std::string_view kMessageTitle = "信息：";

// At start, when the game runs; the editor then ends. At a press, when the game runs (started
// after the editor): nothing is written, no copy is made, and the editor stays open.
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
// At a press, when the player typed a value for a field that the loaded save does not have (its
// shown box is empty: the markers are not there, or a game update changed the layout). Which one
// lacks names the message; nothing is written and no copy is made.
inline constexpr std::string_view kNoPlaceForMoneyMessage =
    "这个存档里找不到金钱，输入的金钱无法写入，存档未作任何修改！";
inline constexpr std::string_view kNoPlaceForPointsMessage =
    "这个存档里找不到点数，输入的点数无法写入，存档未作任何修改！";
inline constexpr std::string_view kNoPlaceForMoneyAndPointsMessage =
    "这个存档里找不到金钱和点数，输入的数值无法写入，存档未作任何修改！";
// At a press, when a shown value that would be written over runs over several lines (a line break
// before its last one): replacing it would delete the lines in between, which belong to other
// entries of the save. Nothing is written and no copy is made.
inline constexpr std::string_view kUnexpectedLayoutMessage =
    "存档的格式和修改器预期的不一样，为保护存档未作任何修改！";
// When a handler threw (the system ran out of memory, for instance): the handler stops there and
// the editor stays open. Every step of a press before the replace only reads and the replace is
// whole or nothing, so the save is as it was; only a throw in the few steps after a successful
// replace (refilling the boxes) would show this with the new values already in.
inline constexpr std::string_view kUnexpectedErrorMessage =
    "发生意外错误（可能是内存不足），操作已中止，存档未作修改！";

// The slot file has more than one name (a hard link): replacing it would give this name the new
// values and leave the other names with the old save, so nothing is written.
inline constexpr std::string_view kHardLinkedMessage = "存档文件存在硬链接，为保护存档未作修改！";

// A restore ("恢复备份"): the chosen copy is now the slot file.
inline constexpr std::string_view kRestoredMessage = "存档已恢复！";
// A restore's failed steps; in each the slot file keeps its bytes.
inline constexpr std::string_view kRestoreCopyUnreadableMessage =
    "无法读取所选的备份文件，存档未作修改！";
inline constexpr std::string_view kRestoreFolderFailedMessage =
    "无法重新创建存档文件夹，存档未恢复！";
inline constexpr std::string_view kRestoreWriteFailedMessage =
    "无法写入存档文件，存档未恢复，原存档保持不变！";
// The slot file changed while the restore kept its copy (the game or a sync wrote it): what it
// holds now has no copy, so it is not replaced.
inline constexpr std::string_view kRestoreChangedMeanwhileMessage =
    "恢复时存档又被改动了（可能是游戏或云同步），存档未恢复，请关闭游戏后再试！";

// At start, when the main window cannot be created; the editor then ends.
inline constexpr std::string_view kCannotStartMessage = "无法创建主窗口，修改器不能启动。";

// ---- The "恢复备份" dialog: its title, the main window's system-menu item that opens it (Alt+Space
// then B), its labels, buttons and hint, the columns and notes of its list of copies, and the
// units of a copy's size.
inline constexpr std::string_view kRestoreTitle = "恢复备份";
inline constexpr std::string_view kRestoreMenuItem = "恢复备份(&B)…";
inline constexpr std::string_view kRestoreSlotLabel = "存档(&S)：";
inline constexpr std::string_view kRestoreCopyLabel = "备份，最新的在前(&L)：";
inline constexpr std::string_view kRestoreHint = "恢复前会先把现在的存档也备份一份。";
// The hint when there is no copy at all.
inline constexpr std::string_view kNoCopiesHint = "还没有备份：修改器每次修改存档前才会备份。";
inline constexpr std::string_view kRestoreButtonText = "恢复";
inline constexpr std::string_view kOpenFolderButtonText = "打开备份文件夹";
inline constexpr std::string_view kCloseButtonText = "关闭";
inline constexpr std::string_view kMadeAtColumnTitle = "备份时间";
inline constexpr std::string_view kMoneyColumnTitle = "金钱";
inline constexpr std::string_view kPointsColumnTitle = "点数";
inline constexpr std::string_view kSizeColumnTitle = "大小";
inline constexpr std::string_view kNoteColumnTitle = "说明";
inline constexpr std::string_view kFirstCopyNote = "最早";
inline constexpr std::string_view kUnreadableNote = "无法读取";
inline constexpr std::string_view kReadingNote = "读取中…";
inline constexpr std::string_view kBytesUnit = "字节";
inline constexpr std::string_view kKilobytesUnit = "KB";
inline constexpr std::string_view kMegabytesUnit = "MB";

// A restore into a slot whose folder is gone, when another folder answers to its name: one whose
// name differs in letter case only ("nova" for "Nova", which Windows, Wine and Proton take for
// it) or whose 8.3 short name it is. Writing would put the copy into that other slot, so nothing
// is written; the player renames or moves that folder out of Archives first.
inline constexpr std::string_view kRestoreNameTakenMessage =
    "这个存档的文件夹已经不存在，而存档文件夹里有一个名字只差大小写（或短文件名相同）的文件夹，"
    "恢复会写进那个存档，所以未恢复！请先把那个文件夹改名或移出 Archives 文件夹，再恢复。";
// A restore into a slot whose folder is gone, when four slot folders are there already: a fifth
// would stop the next "查找公司名" ("暂时不支持超过4个存档！"), so nothing is written; the player
// moves a slot folder not in use out of Archives first.
inline constexpr std::string_view kRestoreTooManySlotsMessage =
    "这个存档的文件夹已经不存在，恢复会新建第5个存档文件夹，修改器最多只支持4个存档，所以未恢复！"
    "请先把一个暂时不用的存档文件夹移出 Archives 文件夹，再恢复。";

// The question asked before a restore, in pieces around the copy's time and the slot's name:
//   用 <time> 的备份替换存档“<slot>”吗？
//   <kRestoreKeepsCurrentNote, or kRestoreFolderGone… with the slot's name>
//   请先关闭游戏。
inline constexpr std::string_view kRestoreQuestionStart = "用 ";
inline constexpr std::string_view kRestoreQuestionSlot = " 的备份替换存档“";
inline constexpr std::string_view kRestoreQuestionEnd = "”吗？\r\n\r\n";
inline constexpr std::string_view kRestoreKeepsCurrentNote =
    "替换前会先把现在的存档备份一份，需要时可以再把它恢复回来。\r\n\r\n";
inline constexpr std::string_view kRestoreFolderGoneStart = "存档文件夹“";
inline constexpr std::string_view kRestoreFolderGoneEnd =
    "”已经不存在，恢复时会重新创建它和其中的 ini.txt。\r\n\r\n";
inline constexpr std::string_view kRestoreCloseGameNote = "请先关闭游戏。";

// A player message as the window shows it: code page 936 text.
Text Message(std::string_view utf8);

}  // namespace zt
