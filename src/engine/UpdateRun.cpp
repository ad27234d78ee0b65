#include "engine/UpdateRun.h"

#include "engine/AreaProgramming.h"
#include "engine/ControlBlocks.h"
#include "engine/LinkEstimate.h"
#include "texts/UserTexts.h"
#include "engine/PageVerifier.h"
#include "engine/PageWriter.h"
#include "engine/ProgressPage.h"
#include "engine/ProgressState.h"
#include "engine/UpdateJob.h"
#include "hid/DeviceSet.h"
#include "package/Package.h"
#include "platform/Diagnostics.h"
#include "device/FlashGeometry.h"
#include "platform/Random.h"

namespace {

constexpr uint32_t kSettleMs = 1000;
constexpr int kReattachAttempts = 15;

// Shows the failure's message at once; it goes up as the run's.
RunFailure Fail(ProgressPage& page, const char* message, std::optional<DeviceFailure> device = std::nullopt)
{
    page.ShowMessage(message, device ? &*device : nullptr);
    return RunFailure{message, std::move(device)};
}

// The devices leave the bus after the reset; all of them must be back.
Expected<void> WaitForDevicesBack(DeviceSet& devices, int rememberedCount)
{
    Clock& clock = devices.GetClock();
    clock.Sleep(kSettleMs);
    bool back = false;
    for (int attempt = 0; attempt < kReattachAttempts && !back; ++attempt) {
        back = devices.IsDevicePresent() && devices.m_deviceCount == rememberedCount;
        clock.Sleep(kSettleMs);
    }
    clock.Sleep(kSettleMs);
    if (back)
        return {};
    const int attached = static_cast<int>(devices.List().size());
    devices.m_deviceCount = rememberedCount;
    return devices.CountChanged(attached, "wait for the devices to come back after the reset");
}

// Builds a block with a generator seeded from the clock, erases its sector
// and writes it as one page (and reads it back when the run verifies).
template <typename Build>
RunStatus WriteBlock(UpdateJob& job, ProgressPage& page, Build build, uint32_t sector, uint32_t pageIndex,
                     const char* what, const char* eraseMessage, const char* writeMessage)
{
    DeviceSet& devices = job.devices;
    DiagPrintf(devices.Log(), "Writing the %s: page %u\n", what, pageIndex);
    uint8_t block[kPageSize];
    Random random(devices.GetClock().TickCount());
    build(random, block);
    const uint32_t counted = devices.m_deviceCount > 0 ? uint32_t(devices.m_deviceCount) : 0;
    if (auto erased = devices.EraseSectors(sector, 1); !erased)
        return Fail(page, eraseMessage, erased.Failure());
    TakeLinkEraseDone(job.progress, LinkEraseMs(1, counted));
    if (auto written = WritePagesWithProgress(devices, job.progress, page, block, pageIndex, 1); !written)
        return Fail(page, writeMessage, written.Failure());
    if (job.progress.m_verify) {
        if (auto same = VerifyPagesWithProgress(devices, job.progress, page, block, pageIndex, 1, what); !same) {
            const bool differs = same.Failure().cause == FailureCause::Differs;
            return Fail(page, differs ? kMsgBlockReadBackDiffers : writeMessage, same.Failure());
        }
    }
    TakeLinkBlockDone(job.progress, LinkBlockMs(counted, job.progress.m_verify));
    return {};
}

// The end command goes only to the devices the run counted: with none
// attached it would count as sent without reaching anyone.
Expected<void> SendEndToCounted(DeviceSet& devices, int rememberedCount)
{
    if (!devices.IsDevicePresent())
        return devices.NoDevice("end of the update");
    if (devices.m_deviceCount != rememberedCount) {
        const int attached = devices.m_deviceCount;
        devices.m_deviceCount = rememberedCount;
        return devices.CountChanged(attached, "end of the update");
    }
    return devices.SendEnd();
}

RunStatus RunSteps(UpdateJob& job, ProgressPage& page)
{
    DeviceSet& devices = job.devices;
    if (!job.package) {
        DiagPrintf(devices.Log(), "ERROR: no package loaded\n");
        return Fail(page, kMsgCannotOpenDevice);
    }
    const LoadedPackage& package = *job.package;
    // The run acts on exactly the devices counted when it was chosen.
    if (auto wrong = devices.CountMismatch(static_cast<int>(devices.List().size()), "update"))
        return Fail(page, kMsgCannotOpenDevice, std::move(wrong));
    const int rememberedCount = devices.m_deviceCount;
    devices.RememberDevices();

    EnterPhase(job.progress, page, UpdatePhase::Reset);
    if (auto reset = devices.SendReset(); !reset)
        return Fail(page, kMsgResetNotSent, reset.Failure());
    EnterPhase(job.progress, page, UpdatePhase::Waiting);
    if (auto back = WaitForDevicesBack(devices, rememberedCount); !back)
        return Fail(page, kMsgDevicesNotBack, back.Failure());

    uint32_t areaLengths[3] = {kAreaAbsent, kAreaAbsent, kAreaAbsent};
    uint32_t areaSums[3] = {kAreaAbsent, kAreaAbsent, kAreaAbsent};
    if (auto areas = ProgramAreas(devices, package, job.progress, page, areaLengths, areaSums); !areas)
        return areas;

    auto checkCode = [&](Random& random, uint8_t* block) { BuildCheckCodeBlock(areaLengths, areaSums, random, block); };
    EnterPhase(job.progress, page, UpdatePhase::CheckCode);
    if (auto block = WriteBlock(job, page, checkCode, kCheckCodeSector, kCheckCodePage, "check-code block",
                                kMsgCheckCodeEraseFailed, kMsgCheckCodeWriteFailed);
        !block)
        return block;

    auto descriptor = [&](Random& random, uint8_t* block) {
        BuildProgramDescriptorBlock(areaLengths, areaSums, package.header, random, block);
    };
    EnterPhase(job.progress, page, UpdatePhase::Descriptor);
    if (auto block = WriteBlock(job, page, descriptor, kDescriptorSector, kDescriptorPage, "program descriptor block",
                                kMsgDescriptorEraseFailed, kMsgDescriptorWriteFailed);
        !block)
        return block;

    EnterPhase(job.progress, page, UpdatePhase::End);
    if (auto ended = SendEndToCounted(devices, rememberedCount); !ended)
        return Fail(page, kMsgEndNotSent, ended.Failure());
    return {};
}

}  // namespace

RunStatus RunUpdate(UpdateJob& job, ProgressPage& page)
{
    RunStatus result = RunSteps(job, page);
    job.package.reset();
    return result;
}

void UpdateThreadProc(ProgressPage* page, UpdateJob& job, const std::function<void()>& beforeDone,
                      const std::function<void()>& afterShown)
{
    job.progress.m_progressCount = 0;
    job.progress.m_progressTotal = 0;
    job.progress.m_programStarted = false;
    job.progress.m_linkPlanMs = 0;
    Clock& clock = job.devices.GetClock();
    const uint32_t t0 = clock.TickCount();
    const RunStatus result = RunUpdate(job, *page);
    // Unsigned difference: survives the tick counter wrapping once.
    job.elapsedMs = clock.TickCount() - t0;
    job.failure = result.FailureIfAny();
    const std::optional<DeviceFailure>& device = job.failure ? job.failure->device : std::nullopt;
    // A failure names the device it happened on, when it happened on one.
    const std::string failed = device && !device->location.empty() ? FailedOnDeviceText(device->location)
                                                                   : std::string(kUpdateFailedText);
    const std::string statusText = result ? ElapsedText(job.elapsedMs) : failed;
    job.progress.m_succeeded = static_cast<bool>(result);
    // What beforeDone keeps (the records) is on disk before the page shows
    // the outcome: a process killed in between must not have shown a success
    // it never recorded.
    job.progress.m_statusText = statusText;
    if (beforeDone)
        beforeDone();
    SetStatusText(job.progress, *page, statusText, 0);
    if (afterShown)
        afterShown();
    job.progress.m_bDone = 1;
}
