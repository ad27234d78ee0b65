/*
 * Builds the Chinese texts the flasher shows its user, each from fixed phrases and the caller's
 * values. Most functions join strings directly; those with numbers go through Format, a
 * printf-style helper with a fixed buffer. Some build on others: RemainingTimeText feeds the erase
 * and percent estimates, DurationText feeds ElapsedText, SystemFailureText gives the record and
 * simulation failures their "what：reason" shape, and Enumerated joins lists for the status texts.
 * The help texts near the end are constant strings, part of them pasted together at compile time
 * from per-platform path macros. Nothing is kept between calls: every function depends only on its
 * arguments.
 */
#include "texts/UserTexts.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The attribute lets GCC and Clang check each call's arguments against its format string, as they
// do for printf.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    // A formatted text longer than 255 bytes is cut to 255, since one byte of the buffer is left
    // for vsnprintf's terminating zero.
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns a negative value only when formatting fails; the caller then gets an empty
    // string rather than whatever is in the buffer.
    if (length < 0)
        return {};
    // vsnprintf returns the length the whole text would have had, not what it wrote: for a
    // 300-byte text it returns 300, and the string is built from the 255 bytes actually in the
    // buffer.
    return std::string(buffer, static_cast<size_t>(length) < sizeof buffer ? length : sizeof buffer - 1);
}

// "<value><unit>", or nothing for a zero part: the time texts leave out the
// parts that are zero.
std::string Part(uint32_t value, const char* unit)
{
    // Part(0, "分") gives "" and Part(5, "秒") gives "5秒", so joining parts drops the zero ones.
    return value > 0 ? std::to_string(value) + unit : std::string();
}

// AreaDifferenceText and AreaText index this directly, so their area number must be 0, 1 or 2.
const char* const kStatusAreaNames[] = {"主程序", "语音", "地图"};

// Joins with the Chinese enumeration comma and no trailing one: {"a", "b", "c"} gives "a、b、c"; an
// empty list gives "".
std::string Enumerated(const std::vector<std::string>& items)
{
    std::string list;
    for (const std::string& item : items)
        list += (list.empty() ? "" : "、") + item;
    return list;
}

}  // namespace

std::string HidServiceFailedText(const std::string& reason)
{
    return std::string(kMsgHidServiceFailed) + "：" + reason;
}

std::string MixedDevicesText(const std::string& kindsList)
{
    return std::string(kMsgMixedDevices) + "\n" + "连接的设备：" + kindsList;
}

std::string DeviceKindText(const std::string& release, const std::string& packageFile)
{
    return "版本号 " + release + "（升级文件 " + packageFile + "）";
}

std::string KindChangedText(const std::string& path)
{
    return "连接的设备需要另一个升级文件，已改为载入：\n" + path + "\n请核对升级文件信息后，再点击下一步。";
}

std::string FailureWhereText(const std::string& location, const std::string& cause)
{
    return "设备 " + location + "：" + cause;
}

std::string OnDeviceSuffix(const std::string& location)
{
    return "（设备 " + location + "）";
}

// The same location suffix OnDeviceSuffix gives other texts, appended to the update-failed text.
std::string FailedOnDeviceText(const std::string& location)
{
    return kUpdateFailedText + OnDeviceSuffix(location);
}

std::string AreaLabel(int deviceCount, int areaNumber)
{
    return Format("Device:%d,Area:%d ", deviceCount, areaNumber);
}

// Milliseconds below a whole second are dropped: 125400 ms is 125 s, giving "2分5秒"; 59999 ms gives
// "59秒"; anything under 1000 ms gives "0秒" instead of an empty text.
std::string RemainingTimeText(uint32_t remainMs)
{
    const uint32_t s = remainMs / 1000;
    const std::string parts = Part(s / 60, "分") + Part(s % 60, "秒");
    return parts.empty() ? "0秒" : parts;
}

// Every part is kept at its exact value: 3723456 ms gives 62 minutes, 3 seconds and 456
// milliseconds, "62分3秒456毫秒"; exactly 60000 ms gives "1分".
std::string DurationText(uint32_t ms)
{
    // Runs of an hour or more stay in minutes.
    const std::string parts = Part(ms / 60000, "分") + Part(ms / 1000 % 60, "秒") + Part(ms % 1000, "毫秒");
    return parts.empty() ? "0秒" : parts;
}

std::string ElapsedText(uint32_t elapsedMs)
{
    return "升级成功，可以断开连接，耗时" + DurationText(elapsedMs);
}

std::string WaitingForDeviceText(uint32_t remainingMs)
{
    // Rounds up to whole seconds, so a wait never reads 0 while time is left: 1 ms and 1000 ms
    // both show 1, 1001 ms shows 2, and 0 ms shows 0.
    return std::string(kWaitingForDevicesText) + "（还剩 " + std::to_string((remainingMs + 999) / 1000) + " 秒）";
}

std::string EraseEstimateText(uint32_t remainMs)
{
    return "正在擦除，预估剩余" + RemainingTimeText(remainMs) + "...";
}

std::string PercentEstimateText(int percent, uint32_t remainMs)
{
    // "%%" prints one percent sign: 45 and 60000 ms give "45%完成，预估剩余1分...".
    return Format("%d%%完成，预估剩余", percent) + RemainingTimeText(remainMs) + "...";
}

std::string AreaEraseFailedMessage(int areaNumber)
{
    return Format("区域%d数据擦除失败，请检查USB连接！", areaNumber);
}

std::string AreaWriteFailedMessage(int areaNumber)
{
    return Format("区域%d数据写入失败，请检查USB连接！", areaNumber);
}

std::string AreaReadBackDiffersMessage(int areaNumber)
{
    return Format("区域%d中的数据与写入的不同，请再升级一次；如仍失败，设备的存储器可能已损坏！", areaNumber);
}

std::string DeviceSpecificFileText(const std::string& releaseText)
{
    return "（版本号为 " + releaseText + " 的设备只用这个专用的升级文件）";
}

std::string NearNamedPackageText(const std::string& nearPath, const std::string& fileName)
{
    return "名称相近的文件：" + nearPath + "\n如果它就是升级文件，请把它改名为 " + fileName + "，或直接指定这个文件。";
}

std::string PackageInUseText(const std::string& path, const std::string& sha256)
{
    return kPackagePathPrefix + path + "  " + FingerprintLine(sha256);
}

std::string PassedOverPackageText(const std::string& path)
{
    return "未使用另一处同名但内容不同的升级文件：" + path;
}

std::string DevicePermissionText(const std::string& deniedPaths, const std::string& rulePath,
                                 const std::string& installCommand)
{
    return "没有打开设备 " + deniedPaths + " 的权限：请安装 udev 规则 " + rulePath + "，然后重新插上设备。安装命令：" +
           installCommand;
}

std::string StoppedByText(const std::string& location)
{
    return "未完成：" + location + " 的设备失败，升级已停止";
}

std::string ResultText(int exitCode)
{
    // Only exit code 0 counts as success; every other code gives the failure text.
    return exitCode == 0 ? kResultUpdated : kFailedResultText;
}

std::string NotStartedBeyondLimitText(int maxDevices)
{
    return Format("未升级：超出 %d 台，拔下已升级的再运行", maxDevices);
}

std::string BeyondLimitNotice(int count, int maxDevices)
{
    // `count` is the number of devices beyond the limit, so the total connected is the sum: 3
    // beyond a limit of 8 reads 11 connected, at most 8, 3 others.
    return Format("kt7-flash：连接了 %d 台，一次最多升级 %d 台；其余 %d 台请拔下已升级的后再运行", count + maxDevices,
                  maxDevices, count);
}

std::string DevicesCountText(int updated, int failed, int notStarted, int attempts)
{
    // The total is the sum of the three counts; the not-started part is added only when there is
    // one.
    std::string text = Format("共 %d 台设备：升级成功 %d 台，升级失败 %d 台", updated + failed + notStarted, updated, failed);
    if (notStarted > 0)
        text += Format("，未升级 %d 台", notStarted);
    return text + Format("；共 %d 次尝试", attempts);
}

std::string PackageColumnText(const std::string& fileName)
{
    // The stem is the generic name without ".dat", here "KT7_Down".
    const std::string generic = "KT7_Down.dat";
    const std::string stem = generic.substr(0, generic.size() - 4);
    if (fileName == generic)
        return "通用";
    // A device-specific name is the stem, four more characters and ".dat": "KT7_Down1234.dat" is
    // 16 bytes, four more than the generic name, and gives its four characters "1234"; any other
    // name is shown whole.
    if (fileName.size() == generic.size() + 4 && fileName.starts_with(stem) && fileName.ends_with(".dat"))
        return fileName.substr(stem.size(), 4);
    return fileName;
}

std::string FailedBecauseText(const std::string& message)
{
    // An empty message gives the bare failure text, without a dangling "：".
    return message.empty() ? std::string(kFailedResultText) : std::string(kFailedResultText) + "：" + message;
}

std::string FlashUsingPackageText(const std::string& fileName, const std::string& path)
{
    return "kt7-flash：现在连接的设备需要 " + fileName + "，改用 " + path;
}

std::string RecordsNotKeptText(const std::string& reason)
{
    return "未能保存升级记录：" + reason;
}

std::string FingerprintLine(const std::string& sha256)
{
    // Shows the first 16 characters of the hash, with "…" only when it is longer; an empty hash
    // gives an empty line rather than a bare label.
    constexpr size_t kShown = 16;
    if (sha256.empty())
        return {};
    return "SHA-256：" + sha256.substr(0, kShown) + (sha256.size() > kShown ? "…" : "");
}

std::string FingerprintWhole(const std::string& sha256)
{
    return sha256.empty() ? std::string() : "SHA-256：" + sha256;
}

std::string UnexpectedPackageText(const std::string& path, const std::string& sha256,
                                  const std::vector<std::string>& expected)
{
    std::string text = "kt7-flash：--expect-sha256：" + path + " 不是指定的升级文件。\n" +
                       "  它的 SHA-256：  " + sha256 + "\n";
    // The first expected hash follows the label; later ones get spaces in its place, one per line.
    for (size_t i = 0; i < expected.size(); ++i)
        text += (i == 0 ? "  指定的 SHA-256：" : "                  ") + expected[i] + "\n";
    return text +
           "请从原来的地方重新获取升级文件，或指定要用的那个文件；\n"
           "“kt7-flash info 文件”可显示升级文件的 SHA-256。";
}

std::string InfoSha256Line(const std::string& sha256)
{
    return "SHA-256：" + sha256;
}

std::string NoDeviceAtText(const std::string& locations)
{
    return std::string(kFlashPrefix) + "--device：" + locations + " 处没有设备；'kt7-flash list' 显示设备所在的位置";
}

std::string DeviceResultHeadText(const std::string& where, const std::string& serial, const std::string& release)
{
    // The serial part is left out when there is none; the text ends in two spaces so that what the
    // caller appends stands apart.
    return where + (serial.empty() ? "" : "  序列号 " + serial) + "  版本号 " + release + "  ";
}

std::string SystemFailureText(const std::string& whatFailed, const std::string& reason)
{
    return whatFailed + "：" + reason;
}

std::string RecordsUnreadableText(const std::string& path, const std::string& reason)
{
    return SystemFailureText("无法读取记录文件 " + path, reason);
}

std::string RecordLineNotRecordText(const std::string& fault)
{
    return "不是记录（" + fault + "），已跳过";
}

std::string RecordLineWarningText(const std::string& path, size_t line, const std::string& problem)
{
    return path + " 第 " + std::to_string(line) + " 行：" + problem;
}

std::string RecordAppendFailedText(const std::string& step, const std::string& path, const std::string& reason)
{
    // The step must match one of these words exactly; any other step, including "write", gets the
    // generic "cannot write" wording.
    const std::string what = step == "make the folder of" ? "无法创建记录文件 " + path + " 所在的文件夹"
                             : step == "open"              ? "无法打开记录文件 " + path
                             : step == "flush"             ? "无法把记录文件 " + path + " 写入磁盘"
                                                           : "无法写入记录文件 " + path;
    return SystemFailureText(what, reason);
}

std::string SimulateRefusedText(const std::string& fault)
{
    return "模拟设备的设置无法使用：" + fault;
}

std::string SimulationNotSavedText(const std::string& reason)
{
    return SystemFailureText("无法保存模拟设备的文件（KT7_SIMULATE）", reason);
}

std::string UsageText(const std::string& refusal, const std::string& verb)
{
    // An empty verb points at the general help, "'kt7-flash --help'"; verb "list" gives
    // "'kt7-flash list --help'".
    return refusal + "；参见 'kt7-flash " + (verb.empty() ? "" : verb + " ") + "--help'";
}

std::string UnknownVerbText(const std::string& argument)
{
    return "未知的动词 " + argument;
}

std::string UnknownOptionText(const std::string& argument)
{
    return "未知的选项 " + argument;
}

std::string UnexpectedArgumentText(const std::string& argument)
{
    return "多余的参数 " + argument;
}

std::string OptionGoesWithText(const std::string& option, const std::vector<std::string>& verbs)
{
    std::string list;
    for (size_t i = 0; i < verbs.size(); ++i)
        list += (i == 0 ? "" : i + 1 == verbs.size() ? " 和 " : "、") + verbs[i];
    return option + " 只用于 " + list;
}

std::string OptionNeedsText(const std::string& option, const std::string& what)
{
    return option + " 需要一个值：" + what;
}

std::string OptionTakesText(const std::string& option, const std::string& what, const std::string& value)
{
    // A space between Chinese and a leading number or Latin word, as elsewhere.
    const bool latinFirst = !what.empty() && static_cast<unsigned char>(what[0]) < 0x80;
    // Only the first byte is tested: every byte of a multi-byte UTF-8 character is 0x80 or above,
    // so "0 到 9 的次数" gets the space while a Chinese word does not.
    return option + " 的值应为" + (latinFirst ? " " : "") + what + "，不能是 '" + value + "'";
}

std::string RetryCountValueText(int most)
{
    return Format("0 到 %d 的次数", most);
}

std::string CommandLineFaultText(const std::string& fault)
{
    return "命令行有误：" + fault;
}

std::string SinceRefusedText(const std::string& value)
{
    return "--since 的值应为 today 或 2026-12-10 这样的日期，不能是 '" + value + "'";
}

std::string StatusThisPackageText()
{
    return "装有该升级文件";
}

std::string StatusOtherPackageText(const std::vector<std::string>& differences)
{
    // The differences run straight into "不同" with no separator, as the sentence reads.
    return "装有别的升级文件：" + Enumerated(differences) + "不同";
}

std::string AreaDifferenceText(int area, bool length, bool sum)
{
    // Both flags give "长度和校验和" and length alone "长度"; every other case, including neither flag,
    // gives "校验和".
    return std::string(kStatusAreaNames[area]) + (length && sum ? "长度和校验和" : length ? "长度" : "校验和");
}

std::string StatusPackageInPartText(const std::vector<std::string>& areas)
{
    return "控制块相符，但" + Enumerated(areas) + "首末页不同；请重新升级";
}

std::string AreaText(int area)
{
    return std::string(kStatusAreaNames[area]) + "区";
}

std::string StatusNoPackageText(const std::vector<std::string>& problems)
{
    std::string text = "无升级文件：";
    // Problems are joined with "，", not the "、" Enumerated uses, since each one is a clause of its
    // own.
    for (size_t i = 0; i < problems.size(); ++i)
        text += (i == 0 ? "" : "，") + problems[i];
    return text;
}

std::string BlockProblemText(bool checkCodeBlock, bool erased)
{
    return std::string(checkCodeBlock ? "校验码块" : "描述块") + (erased ? "已擦除" : "无效");
}

const char kStatusPackageNotLoadedText[] = "未读取：无法加载该升级文件（见上）；换好后重试";
const char kStatusPackageRefusedText[] = "未读取：升级文件不是 --expect-sha256 指定的";

std::string StatusNotReadText(const std::string& cause)
{
    return "无法读取：" + cause + "；检查USB连接后重试";
}

std::string ListMoreAttachedText(int maxDevices)
{
    return Format("（还连接了更多设备；一次最多升级前 %d 台）", maxDevices);
}

std::string WatchCountText(int updated, int failed, int inProgress)
{
    return Format("设备：升级成功 %d 台，升级失败 %d 台，正在升级 %d 台", updated, failed, inProgress);
}

std::string HiddenDevicesText(int hidden, int working)
{
    return Format("…另有 %d 台设备（其中 %d 台正在升级）", hidden, working);
}

std::string FlashRetryText(int nextAttempt, int attempts)
{
    return Format("升级失败，设备重新接入后再试（第 %d 次，共 %d 次）", nextAttempt, attempts);
}

std::string FlashNotBackText(uint32_t waitedMs)
{
    // The wait is shown in whole seconds, rounded down: 30999 ms shows 30.
    return Format("%u 秒内设备未重新接入，不再重试", waitedMs / 1000);
}

std::string FlashAttemptText(int attempt)
{
    return Format("（第 %d 次）", attempt);
}

std::string RecordTotalText(int count)
{
    return "共 " + std::to_string(count) + " 次尝试：";
}

std::string RecordCountText(const std::string& resultLabel, int count)
{
    return resultLabel + " " + std::to_string(count);
}

std::string FlashNoRecordsText(const std::string& path, const std::string& sinceDate)
{
    // An empty date means no date limit, so the sentence leaves out the "since" part.
    return sinceDate.empty() ? path + " 中没有记录。" : path + " 中没有 " + sinceDate + " 以来的记录。";
}

#ifdef _WIN32
const char kNoRecordsPlaceText[] = "没有存放记录文件的地方：未设置 LOCALAPPDATA（可用 --records FILE 指定记录文件）";
#else
const char kNoRecordsPlaceText[] =
    "没有存放记录文件的地方：XDG_STATE_HOME 和 HOME 都未设置（可用 --records FILE 指定记录文件）";
#endif

// Where the log is, and the installed documentation: the .deb's, or the
// zip's beside the program.
#ifdef _WIN32
#define KT7_FLASH_LOG "%LOCALAPPDATA%\\kt7-updater\\kt7-updater.log\n"
// These macros and KT7_FLASH_LOG above are bare string literals, pasted by literal concatenation
// into kFlashHelpFooter and kFlashHelpRecordsFile; the log and documentation macros end in a
// newline because each ends a line of the footer.
#define KT7_RECORDS_FILE "%LOCALAPPDATA%\\kt7-updater\\records.jsonl"
#define KT7_FLASH_DOCUMENTATION "说明文档：kt7-flash.exe 旁边的 说明.txt。\n"
#else
#define KT7_FLASH_LOG "$XDG_STATE_HOME/kt7-updater/kt7-updater.log（未设置时为 ~/.local/state）\n"
#define KT7_RECORDS_FILE "$XDG_STATE_HOME/kt7-updater/records.jsonl"
#define KT7_FLASH_DOCUMENTATION                                                  \
    "说明文档：/usr/share/doc/kt7-updater/README.md；--json 的各字段见\n" \
    "/usr/share/doc/kt7-updater/json.md。\n"
#endif

// The "\n" inside help texts break lines at fixed points instead of leaving the terminal to wrap
// them.
const char kFlashHelpDescription[] =
    "用升级文件升级预警仪（USB HID 0416:b500）：升级文件为 FILE，或 DIR 中的\n"
    "KT7_Down.dat（版本号 XXXX 选用专用升级文件的设备用 KT7_DownXXXX.dat）。\n"
    "两者都不给时，先在当前文件夹中查找升级文件，再在程序自己的文件夹中查找。";

// The footer is one literal, joined at compile time from its pieces and the platform's
// KT7_FLASH_LOG and KT7_FLASH_DOCUMENTATION.
const char kFlashHelpFooter[] =
    "各动词的选项：kt7-flash 动词 --help。\n"
    "\n"
    "输出：设备列表、升级文件摘要和各设备的结果在标准输出上（使用 --json 时\n"
    "只有 JSON）；消息和进度在标准错误上。诊断信息写入日志（最近四次运行的\n"
    "日志以 .log.1 到 .log.4 保存在它旁边）：\n"
    "  " KT7_FLASH_LOG
    "引导程序映像 Smpl_HIDTransfer.bin 先在升级文件旁边查找，再在程序自己的\n"
    "文件夹中查找。\n"
    "\n"
    "退出码：\n"
    "  0   成功\n"
    "  1   升级文件无法载入，或不是 --expect-sha256 指定的升级文件\n"
    "  2   没有连接设备（list 也是如此）、--device 指定的位置没有设备，\n"
    "      或连接了不同型号的设备\n"
    "  3   引导程序的更新被拒绝或失败\n"
    "  4   升级失败；status：无法读取某台设备\n"
    "  5   另一个升级程序正在运行\n"
    "  6   status：某台设备装的是另一个升级文件、没有升级文件，或只装了\n"
    "      它的升级文件的一部分\n"
    "  7   无法启动USB设备服务（系统的 HID 层）\n"
    "  64  命令行有误，或 KT7_SIMULATE 的设置有误\n"
    "  66  records：无法读取记录文件\n"
    "  74  模拟设备：升级成功，但无法保存它们的闪存映像或跟踪文件\n"
    "\n"
    "环境变量：\n"
    "  KT7_SIMULATE    使用模拟设备代替真实设备：以 ';' 分隔的 key=value 列表，\n"
    "                  如 \"devices=2;timing=usb;flash=/tmp/f\"。\n"
    "                  键：devices, release, serial, others, version, timing,\n"
    "                  reattach, arrive, flash, trace, unplug, drop, stall,\n"
    "                  noreattach, noport, badpage, corrupt, inbuf, pause, hidfail\n"
    "                  （见 README）。\n"
    "\n" KT7_FLASH_DOCUMENTATION;

const char kFlashVerbHelpFooter[] = "其他动词、退出码和环境变量：kt7-flash --help。";

const char kFlashHelpList[] =
    "列出每台连接的设备：序号、位置（插在哪里，如 1-2.3，即USB\n"
    "端口路径）、路径、版本号、它选用的升级文件和命令集，以及\n"
    "它的序列号（如果有）";
const char kFlashHelpInfo[] =
    "升级文件的摘要（与欢迎页所示相同），以及升级在写入任何内容\n"
    "之前对升级文件所做的检查";
const char kFlashHelpUpdate[] =
    "完整的升级：载入升级文件，检查设备，引导程序太旧时更新它，\n"
    "擦除并写入每台连接的设备的每个区域；每台电脑同时只进行一次\n"
    "升级，Ctrl-C 会等到设备完成；每台设备的升级都记入记录文件";
const char kFlashHelpStatus[] =
    "读取每台连接的设备的控制块（及各区域的首页和末页），说明它\n"
    "装的是它的升级文件（update 会写入它的那个）、另一个升级文件，\n"
    "还是没有升级文件；只读，不写入任何内容";
const char kFlashHelpRecords[] =
    "以表格显示记录文件（时间、工位、位置、序列号、版本号、升级\n"
    "文件、结果及原因、耗时、次数），并按结果和日期计数";

const char kFlashHelpHelp[] = "显示本说明；在动词之后，显示该动词的选项";
const char kFlashHelpPackageArgument[] = "升级文件，或存放它的文件夹";
const char kFlashHelpDir[] = "与给出 DIR 相同：在该文件夹中查找升级文件";
const char kFlashHelpParallel[] =
    "同时升级所有设备，每台有自己的工作线程、版本号探测、升级\n"
    "文件和命令集；一台失败不会中止其他设备；最后显示结果表";
const char kFlashHelpVerify[] =
    "写入后从设备读回每个区域和控制块并比较；设备中的数据与\n"
    "写入的不同即为失败（升级耗时更长）";
const char kFlashHelpWatch[] =
    "保持运行，每接入一台设备就升级它，像 --parallel 一样可同时\n"
    "升级多台；已完成的设备（无论结果如何）在拔下并重新插上之前\n"
    "不再处理；Ctrl-C 结束监视，但会等正在升级的设备完成";
const char kFlashHelpDevice[] =
    "只处理位置 LOC（如 list 所示）处的设备；可以给出多次；不给\n"
    "时为每台连接的设备；用于 update --watch 时，只处理插在这些\n"
    "位置的设备，它们不必已经连接";
const char kFlashHelpExpectSha256[] =
    "只使用 SHA-256（如 info 所示）为 HEX 的升级文件；可以给出\n"
    "多次，如每种升级文件一个；其他升级文件在向任何设备发送数据\n"
    "之前即被拒绝（退出码 1）";
const char kFlashHelpRetry[] =
    "与 --parallel 或 --watch 一起使用：失败的设备在重新接入后\n"
    "（最多等待 30 秒）从头再升级，最多再升级 N 次（0 到 9）；\n"
    "升级文件无法载入的设备不重试";
const char kFlashHelpBell[] = "在终端上，每台设备完成时响铃，失败时响两次";
// The platform's default records path is appended to the sentence at compile time.
const char kFlashHelpRecordsFile[] =
    "要添加记录（update）或读取（records）的记录文件，代替\n" KT7_RECORDS_FILE;
const char kFlashHelpNoRecords[] = "不保存记录";
const char kFlashHelpStation[] = "记录中工位的名称（默认：计算机名）";
const char kFlashHelpSince[] = "只显示从 DATE 起的日子，DATE 为 today 或 YYYY-MM-DD";
const char kFlashHelpCsv[] = "输出供电子表格使用的 CSV，而不是表格";
const char kFlashHelpJson[] =
    "标准输出为 JSON，供脚本使用：list 和 status 为一个数组，\n"
    "info 为一个对象，update 每行一个对象（运行开始、步骤、进度、\n"
    "消息、每台设备的结果、运行结束），每行产生时立即输出；此时\n"
    "update 不在标准错误上显示进度";
const char kFlashVerboseHelp[] = "同时在标准错误上显示诊断行；诊断行总会写入日志";
