#pragma once
// Every text kt7-pack shows, in one table (it does not link the updater's
// own). Chinese, like the updater's; option names and values stay as given.

#include <cstdint>
#include <string>

// Before each line of a refusal.
inline constexpr char kPackPrefix[] = "kt7-pack：";

// --- kt7-pack --help ---------------------------------------------------------
extern const char kPackHelpDescription[];
extern const char kPackHelpFooter[];
// The headings: "Usage", "OPTIONS" and the options' group.
inline constexpr char kPackHelpUsage[] = "用法：";
inline constexpr char kPackHelpOptionsWord[] = "选项";
inline constexpr char kPackHelpOptions[] = "选项";
extern const char kPackHelpHelp[];
extern const char kPackHelpOut[];
extern const char kPackHelpForce[];
extern const char kPackHelpMain[];
extern const char kPackHelpVoice[];
extern const char kPackHelpMap[];
extern const char kPackHelpMainVersion[];
extern const char kPackHelpVoiceVersion[];
extern const char kPackHelpMapVersion[];
extern const char kPackHelpTime[];
extern const char kPackHelpMapScramble[];
extern const char kPackHelpMagic[];
extern const char kPackHelpSeed[];

// --- A bad command line (exit code 2) ------------------------------------------
// The refusal, and the help to read.
std::string PackUsageText(const std::string& refusal);
std::string PackCommandLineFaultText(const std::string& fault);
std::string PackNeedsValueText(const std::string& option);
std::string PackUnknownOptionText(const std::string& argument);
std::string PackUnexpectedArgumentText(const std::string& argument);
inline constexpr char kPackOutRequired[] = "必须给出 --out FILE";
inline constexpr char kPackNoArea[] = "没有给出任何区域：至少要给出主程序，--main FILE@ADDR";
std::string PackAreaValueText(const std::string& option, const std::string& value);
std::string PackBadAddressText(const std::string& option, const std::string& address);
// An area's file that cannot be read: the option, the file and why.
std::string PackCannotReadText(const std::string& option, const std::string& path, const std::string& why);
inline constexpr char kPackNotRegularFile[] = "不是普通文件";
inline constexpr char kPackReadError[] = "读取出错";
std::string PackTooLongText(const std::string& option, const std::string& value, size_t limit);
std::string PackBadNumberText(const std::string& option, const std::string& value);
std::string PackVersionWithoutAreaText(const std::string& option);
std::string PackTooBigText(uint64_t length, uint64_t limit);

// --- What the update would refuse (exit code 1) --------------------------------
// An area placed where the update would refuse it; `span` as PackSpanText
// gives it: "--main (0x40010000-0x40010FFF)".
std::string PackSpanText(const std::string& option, const std::string& first, const std::string& last);
std::string PackBelowWindowText(const std::string& option, const std::string& start, const std::string& window);
std::string PackNotOnPageText(const std::string& option, const std::string& start, const std::string& pageStart);
std::string PackPastFlashText(const std::string& span, const std::string& flashEnd, bool map);
std::string PackOutOfOrderText(const std::string& high, const std::string& highStart, const std::string& low,
                               const std::string& lowStart);
std::string PackOverlapText(const std::string& lowSpan, const std::string& highSpan);
std::string PackShareSectorText(const std::string& lowSpan, const std::string& highSpan, const std::string& sector);
// Any refusal above, and that nothing was written.
std::string PackNothingWrittenText(const std::string& problem);
// The updater's own checks refuse the bytes: its message follows.
std::string PackWouldRefuseText(const std::string& refusal);
std::string PackExistsText(const std::string& path);
// The --out file could not be created or written: the system's reason.
std::string PackCannotCreateText(const std::string& path, const std::string& reason);
std::string PackCannotWriteText(const std::string& path, const std::string& reason);
// Something kt7-pack did not expect (memory for a huge input, say).
std::string PackFailedText(const std::string& what);

// --- The report of a package written ---------------------------------------------
// "已写入 KT7_Down.dat，6272 字节"
std::string PackWroteText(const std::string& path, size_t bytes);
std::string PackSha256Text(const std::string& sha256);
// The areas' table heading, aligned over the rows' columns (area 6, address
// 10, bytes 7 to the right, sectors 8, pages 11, version).
extern const char kPackReportHeading[];
