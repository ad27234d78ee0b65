/*
 * Reads the written pages back from each attached device in turn and compares them with the data
 * that was sent. Progress steps are taken at the same byte offsets the writer uses, so both passes
 * advance the bar alike. The first device that differs or fails to answer ends the run with a
 * failure naming the page and byte. Remaining devices are then not read. A device count differing
 * from the set's fails before any read.
 */
#include "engine/PageVerifier.h"

#include <algorithm>
#include <string>

#include "texts/UserTexts.h"
#include "engine/PageWriter.h"
#include "engine/ProgressPage.h"
#include "engine/ProgressState.h"
#include "hid/DeviceSet.h"
#include "hid/HidCmd.h"
#include "hid/PageReadBack.h"
#include "device/FlashGeometry.h"

namespace {

// Takes the time of the next `bytesAhead` bytes (at most a status step's)
// off the estimate: a read shorter than a status step uses up only its own
// share of what the reads added to it.
void TakeStatusStep(ProgressState& progress, ProgressPage& page, uint32_t bytesAhead, uint32_t nowTick)
{
    // Rounds up to whole kilobyte steps: 16384 bytes give 16 * 16 = 256 ms, and 300 bytes still
    // cost one step, 16 ms.
    const uint32_t ms = (bytesAhead + kPercentStepBytes - 1) / kPercentStepBytes * kReadMsPerStep;
    // Clamped at zero so the remaining time never wraps.
    progress.m_nRemainMs = progress.m_nRemainMs >= ms ? progress.m_nRemainMs - ms : 0;
    const uint32_t remainMs = ShownRemainMs(progress, nowTick);
    SetStatusText(progress, page, std::string(kStatusPrefix) + PercentEstimateText(progress.m_nPos, remainMs), remainMs);
}

}  // namespace

Expected<void> VerifyPagesWithProgress(DeviceSet& devices, ProgressState& progress, ProgressPage& page,
                                       const uint8_t* data, uint32_t firstPage, uint32_t pageCount,
                                       const std::string& what)
{
    const std::string operation = "read-back of " + what;
    CHidCmd cmd(devices);
    const int attached = cmd.OpenDevice();
    if (auto wrong = devices.CountMismatch(attached, operation))
        return *wrong;
    // With a pageCount of 0 the length is 0, and the callback below never takes a step.
    const uint32_t length = pageCount * kPageSize;
    for (int device = 0; device < attached; ++device) {
        // The steps fall where the writer's fall: before each kilobyte.
        Clock& clock = devices.GetClock();
        uint32_t now = clock.TickCount();
        // The first kilobyte's step is taken before the read starts, since the callback only fires
        // after data has arrived.
        TakePercentStep(progress, page, ShownRemainMs(progress, now));
        TakeStatusStep(progress, page, std::min(length, kStatusStepBytes), now);
        const PageComparison read =
            ReadBackPages(cmd, device, data, firstPage, pageCount, [&](uint32_t received) {
                // Skips offsets that are not on a kilobyte boundary, and skips the final one,
                // which is covered by the next device's first step.
                if (received % kPercentStepBytes != 0 || received >= length)
                    return;
                now = clock.TickCount();
                TakePercentStep(progress, page, ShownRemainMs(progress, now));
                if (received % kStatusStepBytes == 0)
                    TakeStatusStep(progress, page, std::min(length - received, kStatusStepBytes), now);
            });
        if (read.matches)
            continue;
        // The offset is the first differing or missing byte. An offset of 600 from firstPage 10
        // gives page 12, byte 88.
        const std::string where = "page " + std::to_string(firstPage + read.offset / kPageSize) + ", byte " +
                                  std::to_string(read.offset % kPageSize);
        // The device answered in full, so the data itself differs.
        if (read.answered)
            return devices.Failed(
                DeviceFailure{operation, device, cmd.Location(device), FailureCause::Differs, "differs at " + where});
        // The read command itself never went out, so no data was expected.
        if (!read.sent)
            return devices.TransferFailed(cmd, device, operation, "the read command", false, kTransferTimeoutMs);
        DeviceFailure failure = devices.DescribeTransferFailure(cmd.Io(), device, operation, "the read from " + where,
                                                                true, kTransferTimeoutMs);
        // The device gave part of the pages, then nothing more.
        if (failure.cause == FailureCause::NoAnswer && read.offset > 0) {
            failure.cause = FailureCause::ShortAnswer;
            failure.detail = "answered " + std::to_string(read.offset) + " of " + std::to_string(length) +
                             " bytes, then nothing from " + where + " on within " + std::to_string(kTransferTimeoutMs) +
                             " ms";
        }
        return devices.Failed(std::move(failure));
    }
    return {};
}
