#include "texts/UserTexts.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0)
        return {};
    return std::string(buffer, static_cast<size_t>(length) < sizeof buffer ? length : sizeof buffer - 1);
}

// "<value><unit>", or nothing for a zero part: the time texts leave out the
// parts that are zero.
std::string Part(uint32_t value, const char* unit)
{
    return value > 0 ? std::to_string(value) + unit : std::string();
}

const char* const kStatusAreaNames[] = {"main program", "voice", "map"};

std::string CommaSeparated(const std::vector<std::string>& items)
{
    std::string list;
    for (const std::string& item : items)
        list += (list.empty() ? "" : ", ") + item;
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

std::string FailedOnDeviceText(const std::string& location)
{
    return kUpdateFailedText + OnDeviceSuffix(location);
}

std::string AreaLabel(int deviceCount, int areaNumber)
{
    return Format("Device:%d,Area:%d ", deviceCount, areaNumber);
}

std::string RemainingTimeText(uint32_t remainMs)
{
    const uint32_t s = remainMs / 1000;
    const std::string parts = Part(s / 60, "分") + Part(s % 60, "秒");
    return parts.empty() ? "0秒" : parts;
}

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
    return std::string(kWaitingForDevicesText) + "（还剩 " + std::to_string((remainingMs + 999) / 1000) + " 秒）";
}

std::string EraseEstimateText(uint32_t remainMs)
{
    return "正在擦除，预估剩余" + RemainingTimeText(remainMs) + "...";
}

std::string PercentEstimateText(int percent, uint32_t remainMs)
{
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
    return exitCode == 0 ? kResultUpdated : kFailedResultText;
}

std::string DevicesCountText(int updated, int failed, int notStarted, int attempts)
{
    std::string text = Format("共 %d 台设备：升级成功 %d 台，升级失败 %d 台", updated + failed + notStarted, updated, failed);
    if (notStarted > 0)
        text += Format("，未升级 %d 台", notStarted);
    return text + Format("；共 %d 次尝试", attempts);
}

std::string PackageColumnText(const std::string& fileName)
{
    const std::string generic = "KT7_Down.dat";
    const std::string stem = generic.substr(0, generic.size() - 4);
    if (fileName == generic)
        return "通用";
    if (fileName.size() == generic.size() + 4 && fileName.starts_with(stem) && fileName.ends_with(".dat"))
        return fileName.substr(stem.size(), 4);
    return fileName;
}

std::string FailedBecauseText(const std::string& message)
{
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

std::string StatusThisPackageText(const std::string& packageFile)
{
    return "holds " + packageFile;
}

std::string StatusOtherPackageText(const std::string& packageFile, const std::vector<std::string>& differences)
{
    return "holds another package, not " + packageFile + " (differs in " + CommaSeparated(differences) + ")";
}

std::string AreaDifferenceText(int area, bool length, bool sum)
{
    return std::string("the ") + kStatusAreaNames[area] + (length && sum ? " length and sum" : length ? " length" : " sum");
}

std::string StatusPackageInPartText(const std::string& packageFile, const std::vector<std::string>& areas)
{
    return "holds " + packageFile + "'s control blocks, but " + CommaSeparated(areas) +
           (areas.size() == 1 ? " differs" : " differ") +
           " from the package's at its first or last page; update it again";
}

std::string AreaText(int area)
{
    return std::string("the ") + kStatusAreaNames[area] + " area";
}

std::string StatusNoPackageText(const std::vector<std::string>& problems)
{
    return "holds no package (" + CommaSeparated(problems) + ")";
}

std::string BlockProblemText(bool checkCodeBlock, bool erased)
{
    return std::string(checkCodeBlock ? "the check-code block" : "the program descriptor block") +
           (erased ? " is erased" : " is not valid");
}

std::string StatusPackageNotLoadedText(const std::string& packageFile)
{
    return "not read: its package " + packageFile + " could not be loaded";
}

std::string StatusPackageRefusedText(const std::string& packageFile)
{
    return "not read: its package " + packageFile + " is not the one expected (--expect-sha256)";
}

std::string StatusNotReadText(const std::string& cause)
{
    return "could not be read: " + cause + "; check its USB connection, then run 'kt7-flash status' again";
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
#define KT7_RECORDS_FILE "%LOCALAPPDATA%\\kt7-updater\\records.jsonl"
#define KT7_FLASH_DOCUMENTATION "Documentation: 说明.txt, beside kt7-flash.exe.\n"
#else
#define KT7_FLASH_LOG "$XDG_STATE_HOME/kt7-updater/kt7-updater.log (~/.local/state when unset)\n"
#define KT7_RECORDS_FILE "$XDG_STATE_HOME/kt7-updater/records.jsonl"
#define KT7_FLASH_DOCUMENTATION                                                  \
    "Documentation: /usr/share/doc/kt7-updater/README.md, and the fields of\n" \
    "--json in /usr/share/doc/kt7-updater/json.md.\n"
#endif

const char kFlashHelpDescription[] =
    "Updates speed-camera warning devices (USB HID 0416:b500) from an update\n"
    "package: FILE, or KT7_Down.dat in DIR (KT7_DownXXXX.dat for a device whose\n"
    "release number XXXX selects its own package). Without either, the package\n"
    "is looked for in the current directory, then in the program's own one.";

const char kFlashHelpFooter[] =
    "Each verb's options: kt7-flash VERB --help.\n"
    "\n"
    "Output: the list, the summary and the devices' results on standard output\n"
    "(with --json, JSON and nothing else); messages and progress on standard\n"
    "error. Diagnostics go to the log (the last four runs' logs are kept beside\n"
    "it as .log.1 to .log.4):\n"
    "  " KT7_FLASH_LOG
    "Smpl_HIDTransfer.bin, the boot-loader image, is looked for beside the\n"
    "package, then in the program's own directory.\n"
    "\n"
    "Exit codes:\n"
    "  0   success\n"
    "  1   the package could not be loaded, or is not one --expect-sha256 names\n"
    "  2   no device attached (list too), a --device location with no\n"
    "      device, or devices of different kinds attached\n"
    "  3   the boot-loader refresh was refused or failed\n"
    "  4   the update failed; status: a device could not be read\n"
    "  5   another update is running\n"
    "  6   status: a device holds another package, none, or its package in part\n"
    "  7   the USB device service (the system's HID layer) could not be started\n"
    "  64  bad command line or bad KT7_SIMULATE setting\n"
    "  66  records: the records file cannot be read\n"
    "  74  simulated devices: the run succeeded, but their flash images or\n"
    "      trace could not be saved\n"
    "\n"
    "Environment:\n"
    "  KT7_SIMULATE    use simulated devices instead of real ones: a ';'-separated\n"
    "                  list of key=value, e.g. \"devices=2;timing=usb;flash=/tmp/f\".\n"
    "                  Keys: devices, release, serial, others, version, timing,\n"
    "                  reattach, arrive, flash, trace, unplug, drop, stall,\n"
    "                  noreattach, noport, badpage, corrupt, inbuf, pause, hidfail\n"
    "                  (see the README).\n"
    "\n" KT7_FLASH_DOCUMENTATION;

const char kFlashVerbHelpFooter[] = "The other verbs, the exit codes and the environment: kt7-flash --help.";

const char kFlashVerboseHelp[] =
    "also show the diagnostic lines on standard error; they\n"
    "go to the log either way";

const char kFlashDefaultRecordsFile[] = KT7_RECORDS_FILE;
