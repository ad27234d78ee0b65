#pragma once
// Every text the program shows its user, in one table: the updater's own
// fixed messages exactly as they have always read, and the texts added
// beside them. A translation translates this file and UserTexts.cpp. UTF-8.

#include <cstdint>
#include <string>
#include <vector>

// --- The wizard's pages ---------------------------------------------------
inline constexpr char kPageCaption[] = "预警仪升级工具（适用KT7.0方案）";
inline constexpr char kSimulatedCaptionSuffix[] = " [模拟设备]";
inline constexpr char kNextButton[] = "下一步(&N)";
inline constexpr char kCancelButton[] = "取消(&C)";
inline constexpr char kExitButton[] = "退出(&E)";
inline constexpr char kConnectInstruction[] = "请用USB数据线连接电脑和设备，点击下一步";
inline constexpr char kWelcomeLine[] = "欢迎使用预警仪升级工具";
inline constexpr char kProgressTitle[] = "下载进度";
inline constexpr char kPackagePathPrefix[] = "升级文件：";
// The package's SHA-256 below its path: "SHA-256：3b5c9f0e12a4…" and, in the
// tooltip, all of it.
std::string FingerprintLine(const std::string& sha256);
std::string FingerprintWhole(const std::string& sha256);
// Below the summary of a package without the KT7.0 solution's mark.
inline constexpr char kNotMarkedKt7Text[] = "注意：此升级文件未标明适用于KT7.0方案，可能不是本设备的升级文件！";
inline constexpr char kFileDialogTitle[] = "选择升级文件";
inline constexpr char kFileDialogFilter[] = "升级文件 (KT7_Down*.dat)";
inline constexpr char kFileDialogFilterName[] = "升级文件";

// --- Messages around the update --------------------------------------------
// No device attached when the update starts.
inline constexpr char kMsgDeviceNotFound[] =
    "无法找到设备，请确认：\n\n"
    "  1)USB线是否正常连接电脑和设备；\n\n"
    "  2)设备连接到电脑请等待2~3秒，待电脑识别到USB设备后，再升级；\n\n"
    "  3)如果还未识别请断开USB，再次连接，等待数秒后重试。";
// Before the devices are touched.
inline constexpr char kMsgDoNotDisturb[] = "升级过程中请勿移动电子狗或USB连接线！";
// Why the system may not sleep or shut down while devices are written; the
// system shows it (the shutdown screen, systemd-inhibit --list).
inline constexpr char kSystemHoldReason[] = "正在升级设备，请勿关机或休眠";
// The boot-loader refresh was refused or failed.
inline constexpr char kMsgBootloaderFailed[] = "Failed to update in bootloader!";
// The start found no device to ask which package it takes.
inline constexpr char kMsgConnectDevice[] = "请确认已连接设备！";
// The system's HID layer could not be started (`reason`: the call that
// failed and the system's error): "无法启动USB设备服务：hid_init() failed: …".
inline constexpr char kMsgHidServiceFailed[] = "无法启动USB设备服务";
std::string HidServiceFailedText(const std::string& reason);
// Another update holds the devices.
inline constexpr char kMsgAnotherUpdateRunning[] = "另一个升级程序正在运行，请等它结束后再试！";
// Devices whose release numbers ask for different packages or command sets.
inline constexpr char kMsgMixedDevices[] = "检测到不同型号的设备，请一次只连接同一型号的设备！";

// The devices' kinds when they differ: "版本号 5512（升级文件 KT7_Down.dat）、
// 版本号 0100（升级文件 KT7_Down0100.dat）".
std::string MixedDevicesText(const std::string& kindsList);
std::string DeviceKindText(const std::string& release, const std::string& packageFile);
// Devices plugged in since the package was chosen take another package,
// which is now loaded and shown before anything is written.
std::string KindChangedText(const std::string& path);
// A failure box's second line: where and why.
std::string FailureWhereText(const std::string& location, const std::string& cause);
// The end status of a failed run names the device it failed on:
// "升级失败，请重新连接USB设备并升级（设备 sim-1）". A terminal too narrow for
// it clips the sentence and keeps OnDeviceSuffix, the name.
std::string FailedOnDeviceText(const std::string& location);
std::string OnDeviceSuffix(const std::string& location);

// Causes of a device's failure, for that second line.
inline constexpr char kCauseNoDevice[] = "未找到设备";
inline constexpr char kCauseDevicesChanged[] = "设备数量发生了变化";
inline constexpr char kCauseNotOpened[] = "无法打开设备";
inline constexpr char kCauseNotSent[] = "无法向设备发送数据";
inline constexpr char kCauseNoAnswer[] = "设备没有应答";
inline constexpr char kCauseShortAnswer[] = "设备的应答不完整";
inline constexpr char kCauseReadFailed[] = "无法读取设备的应答";
inline constexpr char kCauseDeviceGone[] = "设备已断开连接";
inline constexpr char kCauseDiffers[] = "读回的数据与写入的不同";
inline constexpr char kCauseUnrecognised[] = "设备的应答无法识别";
inline constexpr char kCauseOutsideFlash[] = "超出FLASH空间";

// --- The progress page's lines ---------------------------------------------
inline constexpr char kStatusPrefix[] = "全国版数据：";
inline constexpr char kUpdateFailedText[] = "升级失败，请重新连接USB设备并升级";
// Names the log after a failure, followed by its path.
inline constexpr char kSeeLogText[] = "详细信息见日志：";
// While the devices' boot loaders are checked, and while one is rewritten.
inline constexpr char kCheckingBootloaderText[] = "检查设备引导程序…";
inline constexpr char kRefreshingBootloaderText[] = "正在更新设备引导程序，请勿断开连接…";
// While the devices reset and come back.
inline constexpr char kWaitingForDevicesText[] = "等待设备重新连接…";
// A failed device awaited for its next attempt, with the time left:
// "等待设备重新连接…（还剩 25 秒）".
std::string WaitingForDeviceText(uint32_t remainingMs);

// Areas are numbered in programming order: 1 map, 2 voice, 3 main program.
std::string AreaLabel(int deviceCount, int areaNumber);  // "Device:%d,Area:%d "
// The success text with the time the run took.
std::string ElapsedText(uint32_t elapsedMs);
// A time taken, as the success text gives it: "1分2秒345毫秒", "17秒3毫秒",
// "0秒". The terminal's tables and lines give a device's time so too.
std::string DurationText(uint32_t ms);
// "正在擦除，预估剩余..." for the estimate left.
std::string EraseEstimateText(uint32_t remainMs);
// "%d%%完成，预估剩余..." for the percent and the estimate left.
std::string PercentEstimateText(int percent, uint32_t remainMs);
// The status texts' own way of giving a time: "1分5秒", "0秒".
std::string RemainingTimeText(uint32_t remainMs);

// --- The update run's message boxes ------------------------------------------
inline constexpr char kMsgCannotOpenDevice[] = "无法打开USB设备！";
inline constexpr char kMsgResetNotSent[] = "无法发送复位命令，请检查USB连接！";
inline constexpr char kMsgDevicesNotBack[] = "无法连接USB，请检查USB连接！";
inline constexpr char kMsgCheckCodeEraseFailed[] = "效验码擦除失败，请检查USB连接！";
inline constexpr char kMsgCheckCodeWriteFailed[] = "校验码写入失败，请检查USB连接！";
inline constexpr char kMsgDescriptorEraseFailed[] = "擦除失败，请检查USB连接！";
inline constexpr char kMsgDescriptorWriteFailed[] = "写入失败，请检查USB连接！";
inline constexpr char kMsgEndNotSent[] = "发送结束命令失败！";
// The update stopped on something the program did not expect (a failed
// allocation, a library's error) rather than on a device's answer.
inline constexpr char kMsgUpdateStopped[] = "升级意外中止，请重新连接USB设备并再次升级！";
std::string AreaEraseFailedMessage(int areaNumber);  // "区域%d数据擦除失败，请检查USB连接！"
std::string AreaWriteFailedMessage(int areaNumber);  // "区域%d数据写入失败，请检查USB连接！"
// A read-back that answered with other bytes than were written: no cable
// does that, the device's memory may. What to do instead.
std::string AreaReadBackDiffersMessage(int areaNumber);
inline constexpr char kMsgBlockReadBackDiffers[] =
    "设备中的数据与写入的不同，请再升级一次；如仍失败，设备的存储器可能已损坏！";

// --- The package loader's messages, and those of the package checks ---------
inline constexpr char kMsgCannotOpenPackage[] = "打开升级文件失败，请确认！";
inline constexpr char kMsgPackageTooBig[] = "原始升级文件太大，请确认是否正确！";
inline constexpr char kMsgNoMemoryForPackage[] = "原始文件无法得到足够的内存，请重试！";
inline constexpr char kMsgPackageNotFound[] = "无法找到升级文件，请重新下载文件包！";
inline constexpr char kMsgPackageReadError[] = "读取文件数据错误，请重试！";
inline constexpr char kMsgBadPackingInfo[] = "读取文件打包信息出错，请确认！";
inline constexpr char kMsgMapPastFlash[] = "检测到地图文件超出FLASH空间！";
inline constexpr char kMsgNoMemoryForMap[] = "升级文件无法得到足够的内存，请重试！";
inline constexpr char kMsgPayloadTooLarge[] = "写入文件太大，超出FLASH空间！";
inline constexpr char kMsgPayloadTooSmall[] = "文件参数错误，必须大于128字节！";
inline constexpr char kMsgPayloadNotAligned[] = "文件参数错误，必须是256字节对齐！";
inline constexpr char kMsgMainSizeBad[] = "主程序读取参数错误！";
inline constexpr char kMsgVoiceSizeBad[] = "声音读取参数错误！";
inline constexpr char kMsgMapSizeBad[] = "数据读取参数错误！";
inline constexpr char kMsgAddressBad[] = "读取文件地址错误！";
inline constexpr char kMsgMainMissing[] = "必须升级主程序！";
inline constexpr char kMsgMainCheckFailed[] = "校验区域3数据失败!";
inline constexpr char kMsgVoiceCheckFailed[] = "校验区域2数据失败!";
inline constexpr char kMsgMapCheckFailed[] = "校验区域1数据失败!";
// What is wrong with the file, after its path on the message's second line.
inline constexpr char kFileNotFound[] = "找不到该文件";
inline constexpr char kFileNotRegular[] = "不是普通文件，请选择升级文件本身";
inline constexpr char kFilePermissionDenied[] = "没有读取该文件的权限";
inline constexpr char kFileUnreadable[] = "读取该文件时出错";
inline constexpr char kFileTooBig[] = "文件太大，不是升级文件";
inline constexpr char kFileTooShort[] = "文件太短，已损坏，请重新下载升级文件";
inline constexpr char kFileDamaged[] = "文件已损坏，请重新下载升级文件";
inline constexpr char kFileNoMemory[] = "内存不足";
// "（版本号为 0100 的设备只用这个专用的升级文件）"
std::string DeviceSpecificFileText(const std::string& releaseText);
// Where the package was not found lies a file of a near name (a browser's
// "KT7_Down (1).dat"): it may be the package; how to use it.
std::string NearNamedPackageText(const std::string& nearPath, const std::string& fileName);

// --- Which package ------------------------------------------------------------
// The package a terminal's update uses, on one line: "升级文件：<path>
// SHA-256：3b5c9f0e12a4…".
std::string PackageInUseText(const std::string& path, const std::string& sha256);
// Another place searched holds a file of the package's name with other
// contents, which was not used.
std::string PassedOverPackageText(const std::string& path);

// --- Device access ----------------------------------------------------------
// Which devices this user may not open, the rule that grants access, and the
// command that installs it.
std::string DevicePermissionText(const std::string& deniedPaths, const std::string& rulePath,
                                 const std::string& installCommand);

// --- Results, in the terminal and the records -------------------------------
inline constexpr char kResultUpdated[] = "升级成功";
inline constexpr char kFailedResultText[] = "升级失败";
// A device plugged in while a watch was ending (after Ctrl-C): not touched.
inline constexpr char kNotStartedAfterStop[] = "未升级（Ctrl-C 之后接入）";
// A device beyond the number --parallel updates at a time: its row's result
// ("未升级：超出 31 台，拔下已升级的再运行"), and the line above the devices'
// rows that counts them and says what to do, which a narrow table may cut
// from the row.
std::string NotStartedBeyondLimitText(int maxDevices);
std::string BeyondLimitNotice(int count, int maxDevices);
// "未完成：sim-1 的设备失败，升级已停止"
std::string StoppedByText(const std::string& location);
// A device's result where each device has an ending of its own (--parallel,
// --watch): "升级成功" for exit code 0, else "升级失败"; the same words as the
// records' results. Why it failed is its message, not its exit code.
std::string ResultText(int exitCode);
// The count below the table of results, of devices and of attempts:
// "共 5 台设备：升级成功 4 台，升级失败 1 台；共 6 次尝试".
std::string DevicesCountText(int updated, int failed, int notStarted, int attempts);
// The package column of a table on a terminal: what tells packages apart,
// "通用" for KT7_Down.dat, the release for KT7_DownXXXX.dat ("0100"), any
// other file's name whole.
std::string PackageColumnText(const std::string& fileName);
// A device's result where the run's message says why: "升级失败：<message>",
// or "升级失败" without one.
std::string FailedBecauseText(const std::string& message);
// The headings of the table of results after --parallel and --watch.
inline constexpr char kTableLocation[] = "位置";
inline constexpr char kTableRelease[] = "版本号";
inline constexpr char kTablePackage[] = "升级文件";
inline constexpr char kTableResult[] = "结果";
inline constexpr char kTableTime[] = "耗时";
inline constexpr char kTableSerial[] = "序列号";
inline constexpr char kTableAttempt[] = "次数";

// --- Records of device updates ----------------------------------------------
// The update ran, but its record could not be written (a full disk, a
// folder without rights).
std::string RecordsNotKeptText(const std::string& reason);
// Its reason when the system gives the records file no place.
extern const char kNoRecordsPlaceText[];
// The records as a table and as CSV: the results table's headings where they
// say the same, and these.
inline constexpr char kRecordTime[] = "时间";
inline constexpr char kRecordUtcTime[] = "UTC时间";
inline constexpr char kRecordStation[] = "工位";
inline constexpr char kRecordSha256[] = "SHA-256";
inline constexpr char kRecordFirmwareVersion[] = "主程序版本";
inline constexpr char kRecordVoiceVersion[] = "语音版本";
inline constexpr char kRecordDataVersion[] = "数据版本";
inline constexpr char kRecordUpdateTime[] = "升级文件日期";
inline constexpr char kRecordVerify[] = "读回校验";
inline constexpr char kRecordExitCode[] = "退出码";
inline constexpr char kRecordMessage[] = "原因";
inline constexpr char kRecordDurationMs[] = "耗时(毫秒)";
inline constexpr char kYes[] = "是";
inline constexpr char kNo[] = "否";
// A record's result, in the words of the results table: "升级成功",
// "升级失败", "未完成".
inline constexpr char kRecordSucceeded[] = "升级成功";
inline constexpr char kRecordFailed[] = "升级失败";
inline constexpr char kRecordStopped[] = "未完成";
// The counts below the table, of attempts (a record each): "共 5 次尝试：" and
// "升级成功 3".
std::string RecordTotalText(int count);
std::string RecordCountText(const std::string& resultLabel, int count);

// --- kt7-flash's own notices (Chinese, like its results; options stay English)
// Every line keeps within 77 columns: on an 80-column terminal the "^C" that
// the terminal echoes stands before the first one.
// The update in step keeps its progress line open: the notice starts below it.
inline constexpr char kFlashInterruptNotice[] = "\nkt7-flash：正在完成升级；现在中断会使设备只写入一半。\n";
// --parallel prints it above the devices' rows, as a line of its own.
inline constexpr char kFlashInterruptNoticeDevices[] = "kt7-flash：正在完成升级；现在中断会使设备只写入一半。";
// --watch: when it starts, when Ctrl-C comes while devices are being
// updated, and the count of devices below the rows ("设备：升级成功 3 台，升级失败
// 1 台，正在升级 1 台").
inline constexpr char kFlashWatchingText[] = "kt7-flash：每接入一台设备就升级它；按 Ctrl-C 结束。";
inline constexpr char kFlashWatchStoppingNotice[] =
    "kt7-flash：正在升级的设备完成后即结束，不再开始新的设备；\n"
    "现在停止它们会使设备只写入一半。";
std::string WatchCountText(int updated, int failed, int inProgress);
// Below the devices' rows when there are more devices than rows: "…另有 12
// 台设备（其中 3 台正在升级）".
std::string HiddenDevicesText(int hidden, int working);
// --retry, after a device's failed attempt: that it is tried again once it
// is there ("第 2 次，共 3 次"), or that it did not come back in time.
std::string FlashRetryText(int nextAttempt, int attempts);
std::string FlashNotBackText(uint32_t waitedMs);
// The watch's line of a device done, after its result: "（第 2 次）".
std::string FlashAttemptText(int attempt);
// kt7-flash records with nothing to show: "<file> 中没有记录。" or
// "<file> 中没有 2026-12-10 以来的记录。"
std::string FlashNoRecordsText(const std::string& path, const std::string& sinceDate);
// kt7-flash --help, around the verbs and options: what it does; then its
// output, exit codes, environment and where the installed documentation is.
// The help's text starts in column 18: a line of an option's or a verb's
// help keeps within 61 columns.
extern const char kFlashHelpDescription[];
extern const char kFlashHelpFooter[];
// The end of a verb's --help.
extern const char kFlashVerbHelpFooter[];
// The help's headings ("Usage", "OPTIONS", the verbs' and the options' groups).
inline constexpr char kFlashHelpUsage[] = "用法：";
inline constexpr char kFlashHelpOptionsWord[] = "选项";
inline constexpr char kFlashHelpVerbWord[] = "动词";
inline constexpr char kFlashHelpOptions[] = "选项";
inline constexpr char kFlashHelpVerbs[] = "动词";
inline constexpr char kFlashHelpPackage[] = "升级文件";
// Each verb's help.
extern const char kFlashHelpList[];
extern const char kFlashHelpInfo[];
extern const char kFlashHelpUpdate[];
extern const char kFlashHelpStatus[];
extern const char kFlashHelpRecords[];
// Each option's help.
extern const char kFlashHelpHelp[];
extern const char kFlashHelpPackageArgument[];
extern const char kFlashHelpDir[];
extern const char kFlashHelpParallel[];
extern const char kFlashHelpVerify[];
extern const char kFlashHelpWatch[];
extern const char kFlashHelpDevice[];
extern const char kFlashHelpExpectSha256[];
extern const char kFlashHelpRetry[];
extern const char kFlashHelpBell[];
extern const char kFlashHelpRecordsFile[];  // names where the records are kept without it
extern const char kFlashHelpNoRecords[];
extern const char kFlashHelpStation[];
extern const char kFlashHelpSince[];
extern const char kFlashHelpCsv[];
extern const char kFlashHelpJson[];
extern const char kFlashVerboseHelp[];  // -v, --verbose, which every verb takes
inline constexpr char kWizardInterruptNotice[] =
    "kt7-updater: the update is being finished; interrupting it now would leave\n"
    "the device half-written.\n";
// The devices attached when the update began take another package than the
// one first loaded: "kt7-flash: the devices attached now take
// KT7_Down0100.dat; using /path/KT7_Down0100.dat".
std::string FlashUsingPackageText(const std::string& fileName, const std::string& path);
inline constexpr char kFlashSimulatedNotice[] = "kt7-flash：使用模拟设备 [模拟设备]（KT7_SIMULATE），不使用真实设备";

// --- kt7-flash's refusals and the system's errors ------------------------------
// Before each of kt7-flash's own lines of a refusal or a warning.
inline constexpr char kFlashPrefix[] = "kt7-flash：";
// --device named a location where no device is: "kt7-flash：--device：sim-9
// 处没有设备；'kt7-flash list' 显示设备所在的位置".
std::string NoDeviceAtText(const std::string& locations);
// The line of a device's result after an update in step, before the result:
// "sim-0  序列号 A1  版本号 5512  ".
std::string DeviceResultHeadText(const std::string& where, const std::string& serial, const std::string& release);
// Something the system refused, in a Chinese sentence saying what could not
// be done, then the system's own reason: "无法读取记录文件 /x：Permission denied".
std::string SystemFailureText(const std::string& whatFailed, const std::string& reason);
// The records file: reading it, a line of it that is skipped, adding to it.
std::string RecordsUnreadableText(const std::string& path, const std::string& reason);
inline constexpr char kRecordsNotRegularFile[] = "不是普通文件";
inline constexpr char kRecordsReadError[] = "读取出错";
inline constexpr char kRecordLinePartlyWritten[] = "未写完（末尾没有换行），已跳过";
// "不是记录（string not closed），已跳过": the fault as the JSON reader names it.
std::string RecordLineNotRecordText(const std::string& fault);
// "records.jsonl 第 2 行：未写完（末尾没有换行），已跳过"
std::string RecordLineWarningText(const std::string& path, size_t line, const std::string& problem);
// A step of adding a record that failed ("open", "write", ...; as
// RecordAppend names them), the file and the system's reason.
std::string RecordAppendFailedText(const std::string& step, const std::string& path, const std::string& reason);
// KT7_SIMULATE could not be used (its fault follows), or the simulated
// devices' files could not be saved after the run.
std::string SimulateRefusedText(const std::string& fault);
std::string SimulationNotSavedText(const std::string& reason);

// --- kt7-flash's command line (usage errors, exit code 64) -------------------
// A refusal, and the help to read: "…；参见 'kt7-flash update --help'".
std::string UsageText(const std::string& refusal, const std::string& verb);
inline constexpr char kUsageNoVerb[] = "没有给出动词（list、info、update、status 或 records）";
std::string UnknownVerbText(const std::string& argument);
std::string UnknownOptionText(const std::string& argument);
std::string UnexpectedArgumentText(const std::string& argument);
// "--records 只用于 update 和 records"; `verbs` the verbs' names.
std::string OptionGoesWithText(const std::string& option, const std::vector<std::string>& verbs);
// "--station 需要一个值：名称"; "--retry 的值应为 0 到 9 的次数，不能是 'x'".
std::string OptionNeedsText(const std::string& option, const std::string& what);
std::string OptionTakesText(const std::string& option, const std::string& what, const std::string& value);
// What an option's value is, as the refusals above name it.
inline constexpr char kValueFolder[] = "文件夹";
inline constexpr char kValueLocation[] = "设备位置";
inline constexpr char kValueSha256[] = "64 位十六进制数字的 SHA-256（如 'kt7-flash info' 所示）";
std::string RetryCountValueText(int most);
inline constexpr char kValueFile[] = "文件";
inline constexpr char kValueName[] = "名称";
inline constexpr char kValueDate[] = "日期（today 或 YYYY-MM-DD）";
// Options that do not go together.
inline constexpr char kUsageFileAndDir[] = "升级文件请作为参数或用 --dir 给出，不能两者都用";
inline constexpr char kUsageWatchJson[] = "--watch 不能与 --json 一起使用";
inline constexpr char kUsageRetryAlone[] = "--retry 只用于 update --parallel 或 --watch";
inline constexpr char kUsageRecordsTwice[] = "--records FILE 和 --no-records 只能给出其中一个";
inline constexpr char kUsageRecordsJson[] = "records 不接受 --json：记录文件本身已是 JSON 行";
// The command line parser's own refusal, after a Chinese lead.
std::string CommandLineFaultText(const std::string& fault);
// records --since with a date it cannot read.
std::string SinceRefusedText(const std::string& value);

// --- kt7-flash --expect-sha256 and status ----------------------------------
// A package whose SHA-256 is none of those given with --expect-sha256: the
// file, its SHA-256, those expected, and what to do.
std::string UnexpectedPackageText(const std::string& path, const std::string& sha256,
                                  const std::vector<std::string>& expected);
// info's line for the package's SHA-256, whole.
std::string InfoSha256Line(const std::string& sha256);
// info's last line for a package that passes its checks.
inline constexpr char kInfoReadyText[] = "升级文件通过了所有检查，可以用于升级。";
// info's last line for a package that passes its checks but lacks the
// KT7.0 mark (kNotMarkedKt7Text is above it).
inline constexpr char kInfoPassesButNotMarked[] = "升级文件通过了所有检查，但它未标明适用于KT7.0方案。";
// info's last line for a package that passes its checks but is refused by
// --expect-sha256 (the refusal's message follows on standard error).
inline constexpr char kInfoPassesButNotExpected[] = "升级文件通过了所有检查，但它不是 --expect-sha256 指定的那一个。";
// status: what one device holds, its table's last column, short enough for
// an 80-column terminal; the package compared with is in the column before
// it, and its trouble (not loaded, not the one expected) is said above the
// table. "装有该升级文件"
std::string StatusThisPackageText();
// "装有别的升级文件：主程序校验和、语音长度和校验和不同"; `differences` as
// AreaDifferenceText gives them.
std::string StatusOtherPackageText(const std::vector<std::string>& differences);
// "主程序长度和校验和", "地图校验和": one area's values that differ; `area` 0
// main program, 1 voice, 2 map.
std::string AreaDifferenceText(int area, bool length, bool sum);
// Its control blocks are the package's, but an area's first or last page is
// not: "控制块相符，但语音区首末页不同；请重新升级"; `areas` as AreaText gives them.
std::string StatusPackageInPartText(const std::vector<std::string>& areas);
// "主程序区", "语音区", "地图区".
std::string AreaText(int area);
// "无升级文件：校验码块已擦除，描述块已擦除"; `problems` as BlockProblemText
// gives them.
std::string StatusNoPackageText(const std::vector<std::string>& problems);
// "校验码块已擦除", "描述块无效" (the program descriptor block).
std::string BlockProblemText(bool checkCodeBlock, bool erased);
// The device was not read because of its package, or could not be read
// (`cause` one of the kStatusRead… texts), each with what to do; the log
// names the page and why.
extern const char kStatusPackageNotLoadedText[];
extern const char kStatusPackageRefusedText[];
std::string StatusNotReadText(const std::string& cause);
inline constexpr char kStatusReadNoAnswer[] = "设备没有应答";
inline constexpr char kStatusReadCutShort[] = "设备的应答不完整";
inline constexpr char kStatusReadGone[] = "设备已断开连接";
inline constexpr char kStatusReadNotOpened[] = "无法打开设备";
inline constexpr char kStatusReadRefused[] = "系统拒绝了读取";
inline constexpr char kStatusReadOther[] = "读取出错";
// The last heading of status's table: what the device holds.
inline constexpr char kStatusHeading[] = "状态";
// list's table: the results table's headings, and these.
inline constexpr char kListIndex[] = "序号";
inline constexpr char kListPath[] = "路径";
inline constexpr char kListCommands[] = "命令";
// Below list's table when more devices are attached than an update opens.
std::string ListMoreAttachedText(int maxDevices);
inline constexpr char kStatusNoDeviceText[] = "没有连接设备。";
