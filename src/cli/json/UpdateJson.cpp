/*
 * Writes the `update --json` event lines to standard output. A run-start line lists the devices,
 * then come phase, progress, message and per-device result lines, and a run-end line carries the
 * run's exit code. Each line is an ordered object that starts with schema and event, has its
 * fields set one by one, and goes to Emit. Emit serializes it and writes it under one process-wide
 * mutex. WriteProgressEvent routes a ProgressEvent to the phase or progress writer.
 */
#include "cli/json/UpdateJson.h"

#include <cstdio>
#include <mutex>

#include "records/JsonText.h"
#include "wizard/AttachedDevices.h"

namespace {

using nlohmann::ordered_json;

// A line's first fields; the rest follow in the order they are set.
ordered_json Line(const char* event)
{
    return {{"schema", kJsonSchemaVersion}, {"event", event}};
}

// Workers of a parallel run write at once; a line must never be torn.
void Emit(const ordered_json& line)
{
    // A function-local static, so callers on every thread share this one lock.
    static std::mutex mutex;
    // The text is built before the lock is taken, so the critical section holds only the write and
    // the flush.
    const std::string text = JsonText(line) + "\n";
    std::lock_guard lock(mutex);
    std::fputs(text.c_str(), stdout);
    // Flushing each line lets a reader of the pipe see each event as it happens, not when the
    // buffer fills.
    std::fflush(stdout);
}

ordered_json SerialOrNull(const HidDeviceInfo& device)
{
    return TextOrNull(device.serialNumber.empty() ? std::nullopt : std::optional(device.serialNumber));
}

} // namespace

void WriteRunStart(bool parallel, const std::string& packageFolder, const std::vector<HidDeviceInfo>& devices)
{
    ordered_json list = ordered_json::array();
    for (const HidDeviceInfo& device : devices)
        list.push_back({{"location", device.location},
                        {"path", device.path},
                        {"release", ViewOf(device).release},
                        {"serial", SerialOrNull(device)}});
    ordered_json line = Line("run-start");
    line["version"] = KT7_VERSION;
    line["mode"] = parallel ? "parallel" : "sequential";
    line["package_folder"] = packageFolder;
    line["devices"] = std::move(list);
    Emit(line);
}

void WritePhase(const JsonDevice& device, std::string_view phase)
{
    ordered_json line = Line("phase");
    line["device"] = TextOrNull(device);
    line["phase"] = phase;
    Emit(line);
}

void WriteProgress(const JsonDevice& device, int percent, uint32_t remainMs, const std::optional<std::string>& area,
                   const std::string& status)
{
    ordered_json line = Line("progress");
    line["device"] = TextOrNull(device);
    line["percent"] = percent;
    line["remaining_ms"] = remainMs;
    line["area"] = TextOrNull(area);
    line["status"] = status;
    Emit(line);
}

void WriteProgressEvent(const JsonDevice& device, const ProgressEvent& event)
{
    // Any change other than Phase or Status writes nothing. An empty area text is passed on as
    // nullopt.
    if (event.change == ProgressEvent::Change::Phase)
        WritePhase(device, event.phase);
    else if (event.change == ProgressEvent::Change::Status)
        WriteProgress(device, event.percent, event.remainMs,
                      event.areaText.empty() ? std::nullopt : std::optional(event.areaText), event.statusText);
}

void WriteMessage(const JsonDevice& device, const std::string& text)
{
    ordered_json line = Line("message");
    line["device"] = TextOrNull(device);
    line["text"] = text;
    Emit(line);
}

void WriteResult(const HidDeviceInfo& device, const std::string& package, int exitCode,
                 std::optional<uint32_t> elapsedMs, const DeviceResult* result, int attempt)
{
    ordered_json line = Line("result");
    line["device"] = device.location;
    line["serial"] = SerialOrNull(device);
    line["attempt"] = attempt;
    line["release"] = ViewOf(device).release;
    line["package"] = package;
    line["exit_code"] = exitCode;
    // The message is chosen by the exit code alone: zero reads as success, anything else as
    // failure.
    line["message"] = exitCode == 0 ? "升级成功" : "升级失败";
    line["elapsed_ms"] = elapsedMs ? ordered_json(*elapsedMs) : ordered_json(nullptr);
    std::optional<std::string> reason;
    std::optional<std::string> stoppedBy;
    // A failure's reason is its message, with the cause in parentheses when there is one. For
    // example, "write failed" with cause "timeout" gives "write failed (timeout)". A failure with
    // an empty message leaves reason unset.
    if (result && result->kind == DeviceResultKind::Failed && !result->message.empty())
        reason = result->cause.empty() ? result->message : result->message + " (" + result->cause + ")";
    // Only a Stopped result fills stopped_by, with its cause. Result can be null, so both checks
    // test it first.
    if (result && result->kind == DeviceResultKind::Stopped)
        stoppedBy = result->cause;
    line["reason"] = TextOrNull(reason);
    line["stopped_by"] = TextOrNull(stoppedBy);
    Emit(line);
}

void WriteRunEnd(int exitCode)
{
    ordered_json line = Line("run-end");
    line["exit_code"] = exitCode;
    Emit(line);
}
