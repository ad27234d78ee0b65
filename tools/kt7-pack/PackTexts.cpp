/*
 * Holds kt7-pack's user-facing texts: the CLI11 help strings, and builders that put option names,
 * values, hex addresses and counts into fixed Chinese sentences. The bare builders return a single
 * refusal sentence. PackUsageText, PackNothingWrittenText, PackWouldRefuseText, PackExistsText,
 * PackCannotCreateText, PackCannotWriteText and PackFailedText add kPackPrefix to make a full
 * line. The report heading's column positions must stay in step with the printf widths in
 * PackReport's Row.
 */
#include "PackTexts.h"

// Describes the file layout: a 1024-byte key block, then scrambled data made of a 128-byte header
// followed by the main, voice and map areas, each padded with 0xFF to a multiple of 256 bytes.
const char kPackHelpDescription[] =
    "制作升级文件：1024 字节的密钥块，后接加扰的数据（128 字节的文件头，然后是\n"
    "主程序、语音和地图区域，每个区域用 0xFF 填充到 256 字节的整数倍）。校验\n"
    "字节的算法与升级时的校验相同。";

// Sums up the placement rules PackPlacement enforces and the exit codes: 0 for success, 1 for a
// file the updater would refuse, an --out that exists without --force, or a failed write, and 2
// for a command-line error.
const char kPackHelpFooter[] =
    "数字为十进制或以 0x 开头的十六进制。区域从 0x40010000 或以上的 256 字节页\n"
    "开始，按 main、voice、map 的顺序，各自占用自己的闪存扇区（4096 字节）。\n"
    "成功时显示文件的大小、它的 SHA-256 以及每个区域的位置。\n"
    "\n"
    "退出码：0 成功；1 升级程序会拒绝这个升级文件、--out 文件已存在（未给出\n"
    "--force）或无法写入（此时不写入任何文件）；2 命令行有误。";

const char kPackHelpHelp[] = "显示本说明";
const char kPackHelpOut[] =
    "要写入的升级文件（必须给出）；已存在的文件\n"
    "只在给出 --force 时替换";
const char kPackHelpForce[] = "--out 文件已存在时替换它";
const char kPackHelpMain[] = "主程序映像及其闪存地址（如 0x40010000）";
const char kPackHelpVoice[] = "语音数据映像及其闪存地址";
const char kPackHelpMap[] = "地图数据映像及其闪存地址";
const char kPackHelpMainVersion[] = "主程序的版本文字，最多 4 个字节";
const char kPackHelpVoiceVersion[] = "语音数据的版本文字，最多 4 个字节";
const char kPackHelpMapVersion[] = "地图数据的版本文字，最多 4 个字节";
const char kPackHelpTime[] = "摘要中显示的升级时间，最多 10 个字节";
const char kPackHelpMapScramble[] = "地图映像中开头加扰的字节数（默认 0）";
const char kPackHelpMagic[] = "升级文件的标识，最多 8 个字节（默认 KT7USBZL）";
const char kPackHelpSeed[] = "用种子 N 生成密钥块，而不是随机生成";

std::string PackUsageText(const std::string& refusal)
{
    // Adds the prefix and a pointer to kt7-pack --help.
    return kPackPrefix + refusal + "；参见 kt7-pack --help";
}

std::string PackCommandLineFaultText(const std::string& fault)
{
    return "命令行有误：" + fault;
}

std::string PackNeedsValueText(const std::string& option)
{
    // Receives the option name cut from CLI11's mismatch message.
    return option + " 需要一个值";
}

std::string PackUnknownOptionText(const std::string& argument)
{
    return "未知的选项 '" + argument + "'";
}

std::string PackUnexpectedArgumentText(const std::string& argument)
{
    return "多余的参数 '" + argument + "'";
}

std::string PackAreaValueText(const std::string& option, const std::string& value)
{
    return option + " 的值应为 FILE@ADDR，不能是 '" + value + "'";
}

std::string PackBadAddressText(const std::string& option, const std::string& address)
{
    return option + "：闪存地址 '" + address + "' 有误";
}

std::string PackCannotReadText(const std::string& option, const std::string& path, const std::string& why)
{
    return option + "：无法读取 '" + path + "'：" + why;
}

std::string PackTooLongText(const std::string& option, const std::string& value, size_t limit)
{
    // The limit is stated in bytes, matching how TextArgument counts.
    return option + "：'" + value + "' 超过 " + std::to_string(limit) + " 个字节";
}

std::string PackBadNumberText(const std::string& option, const std::string& value)
{
    return option + "：数字 '" + value + "' 有误";
}

std::string PackVersionWithoutAreaText(const std::string& option)
{
    return "给出了 " + option + "，却没有给出它的区域";
}

std::string PackTooBigText(uint64_t length, uint64_t limit)
{
    return "升级文件将有 " + std::to_string(length) + " 字节，超过上限 " + std::to_string(limit) + " 字节";
}

std::string PackSpanText(const std::string& option, const std::string& first, const std::string& last)
{
    return option + " (" + first + "-" + last + ")";
}

std::string PackBelowWindowText(const std::string& option, const std::string& start, const std::string& window)
{
    // Explains the refusal: the flash below the window holds the boot program and control blocks.
    return option + " 位于 " + start + "，低于 " + window + "：其下的闪存存放引导程序和控制块";
}

std::string PackNotOnPageText(const std::string& option, const std::string& start, const std::string& pageStart)
{
    // pageStart is the start rounded down to its page, where the device would actually begin
    // writing.
    return option + " 位于 " + start + "，不在 256 字节的页边界上：设备会从 " + pageStart + " 开始写入";
}

std::string PackPastFlashText(const std::string& span, const std::string& flashEnd, bool map)
{
    // For the map, adds a note that a 256-byte block comes in front of the map data and counts
    // toward the end.
    return span + " 超出了闪存的末尾 " + flashEnd + (map ? "（地图数据前还有一个 256 字节的块）" : "");
}

std::string PackOutOfOrderText(const std::string& high, const std::string& highStart, const std::string& low,
                               const std::string& lowStart)
{
    return high + " 位于 " + highStart + "，不在 " + low + "（" + lowStart + "）之后：区域的顺序为 --main、--voice、--map";
}

std::string PackOverlapText(const std::string& lowSpan, const std::string& highSpan)
{
    return lowSpan + " 与 " + highSpan + " 重叠";
}

std::string PackShareSectorText(const std::string& lowSpan, const std::string& highSpan, const std::string& sector)
{
    // Explains that sharing a sector is refused because the update erases whole sectors.
    return lowSpan + " 与 " + highSpan + " 共用 " + sector + " 处的闪存扇区，而升级会擦除整个扇区";
}

std::string PackNothingWrittenText(const std::string& problem)
{
    return kPackPrefix + problem + "；未写入任何文件";
}

std::string PackWouldRefuseText(const std::string& refusal)
{
    // std::string is built first because the next operand is a string literal, and two character
    // arrays cannot be added.
    return std::string(kPackPrefix) + "升级程序会拒绝这个升级文件，未写入任何文件：" + refusal;
}

std::string PackExistsText(const std::string& path)
{
    return kPackPrefix + path + " 已存在；未写入任何文件（--force 可替换它）";
}

std::string PackCannotCreateText(const std::string& path, const std::string& reason)
{
    // The parentheses make the right side a std::string before kPackPrefix is added, so the sum is
    // string concatenation even if kPackPrefix is a character array.
    return kPackPrefix + ("无法创建 " + path) + "：" + reason;
}

std::string PackCannotWriteText(const std::string& path, const std::string& reason)
{
    return kPackPrefix + ("无法写入 " + path) + "：" + reason;
}

std::string PackFailedText(const std::string& what)
{
    return std::string(kPackPrefix) + "意外出错：" + what;
}

std::string PackWroteText(const std::string& path, size_t bytes)
{
    // bytes is the written file's full length, the same size the SHA-256 line covers.
    return "已写入 " + path + "，" + std::to_string(bytes) + " 字节";
}

std::string PackSha256Text(const std::string& sha256)
{
    return "SHA-256：" + sha256;
}

// 区域 at column 0, 地址 at 7, 字节 ending at column 24, 扇区 at 27, 页 at
// 36, 版本 at 48: over the rows' fields.
const char kPackReportHeading[] = "区域   地址          字节  扇区     页          版本";
