// The command operations of a device set: each opens every attached device,
// carries out one command on device 0, 1, ... in turn, stops at the first
// device that fails, gives back where and why, and closes them again.

#include <algorithm>
#include <cstring>
#include <limits>

#include "hid/DeviceIdentity.h"
#include "hid/DeviceSet.h"
#include "hid/HidCmd.h"
#include "hid/Protocol.h"
#include "platform/Diagnostics.h"
#include "device/FlashGeometry.h"

namespace {

// Prints the fixed vendor and product IDs the set opens by, not IDs read from a device; WritePages
// prints it once per device, CheckBootloaderVersion once per call.
void PrintOpenSuccess(DiagnosticsSink& log)
{
    DiagPrintf(log, "USB HID Device VID[%04x] PID[%04x] Open Success.\n", kDeviceVendorId, kDeviceProductId);
}

// Sends `length` bytes in data reports, advancing by what each report
// carried; on failure *failedAt is the offset of the report that failed.
bool SendDataBytes(CHidCmd& cmd, const uint8_t* data, uint32_t length, int device, uint32_t* failedAt)
{
    // `sent` counts source bytes already carried; each SendData is offered the whole remaining
    // tail and reports through `payload` how much of it one report took.
    uint32_t sent = 0;
    while (sent < length) {
        uint32_t payload = 0;
        if (!cmd.SendData(data + sent, length - sent, &payload, device, kTransferTimeoutMs)) {
            *failedAt = sent;
            return false;
        }
        // Clamped to what is left, so a payload larger than the remaining bytes (say 40 left, 64
        // reported) still ends with sent equal to length and the loop stops.
        sent += std::min(payload, length - sent);
    }
    return true;
}

// Sends one command with no data to every device; done when no device is
// attached.
Expected<void> SendBareCommand(DeviceSet& devices, uint8_t baseCode, uint32_t arg1, uint32_t arg2,
                               const char* operation, const char* step)
{
    CHidCmd cmd(devices);
    int count = cmd.OpenDevice();
    // With no device opened the count check is skipped and the loop does nothing, so the result is
    // done.
    if (count > 0) {
        if (auto wrong = devices.CountMismatch(count, operation))
            return *wrong;
    }
    for (int device = 0; device < count; ++device) {
        // Stops at the first device that refuses; devices after it get no command, while earlier
        // ones have already received it.
        if (!cmd.SendCommand(baseCode, arg1, arg2, device, kTransferTimeoutMs))
            return devices.TransferFailed(cmd, device, operation, step, false, kTransferTimeoutMs);
    }
    return {};
}

bool IsSpace(uint8_t c)
{
    // The C-locale white space: space, plus the codes 9 to 13 (tab, line feed, vertical tab, form
    // feed, carriage return).
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The decimal number at the start of `text`: optional white space and sign,
// then digits up to the first non-digit; none read as 0. Saturates instead
// of overflowing.
long ParseVersionNumber(const uint8_t* text, size_t length)
{
    size_t i = 0;
    while (i < length && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long value = 0;
    // Adding a digit only while value is below max/10 - 9 keeps value * 10 + 9 within long; once
    // the limit is reached, further digits are still read but ignored, so a very long number stops
    // growing instead of wrapping.
    constexpr long kLimit = std::numeric_limits<long>::max() / 10 - 9;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < kLimit)
            value = value * 10 + (text[i] - '0');
    }
    // Examples: " -12x" gives -12; an empty text, or one that starts with a letter, gives 0.
    return negative ? -value : value;
}

} // namespace

uint32_t EraseHandshakeTimeoutMs(uint32_t sectors)
{
    // Worked in 64 bits and clamped to the largest uint32_t, so a large sector count cannot wrap
    // to a short timeout; 3 sectors give kTransferTimeoutMs plus three per-sector allowances.
    uint64_t bound = uint64_t(kTransferTimeoutMs) + uint64_t(kEraseTimeoutPerSectorMs) * sectors;
    return static_cast<uint32_t>(std::min<uint64_t>(bound, std::numeric_limits<uint32_t>::max()));
}

Expected<void> DeviceSet::WritePages(const uint8_t* source, uint32_t firstPage, uint32_t pageCount)
{
    const std::string operation = "write of " + RangeText("page", firstPage, pageCount);
    // Pages the device does not have would also overflow the byte count.
    if (firstPage >= kPageCount || pageCount > kPageCount - firstPage) {
        DiagPrintf(m_log, "ERROR: Pages %u + %u lie outside the flash!\n", firstPage, pageCount);
        return DeviceFailure{operation, -1, "", FailureCause::OutsideFlash, "outside the flash"};
    }
    const uint32_t length = pageCount * kPageSize;

    CHidCmd cmd(*this);
    int count = cmd.OpenDevice();
    if (count == 0)
        DiagPrintf(m_log, "Can't Open HID Device\n");
    // A zero count is logged and still goes to CountMismatch, unlike the bare commands and
    // WriteAreaInfo, which skip that check when nothing opened.
    if (auto wrong = CountMismatch(count, operation))
        return *wrong;
    for (int device = 0; device < count; ++device) {
        PrintOpenSuccess(m_log);
        // The page range is shown inclusive: firstPage 10 with 4 pages prints 10 - 13.
        DiagPrintf(m_log, ">>> Write pages: %d - %d\n", int(firstPage), int(firstPage + pageCount) - 1);
        if (!cmd.SendCommand(HID_CMD_WRITE, firstPage, pageCount, device, kTransferTimeoutMs)) {
            DiagPrintf(m_log, "ERROR: Send write command error!\n");
            return TransferFailed(cmd, device, operation, "the write command", false, kTransferTimeoutMs);
        }
        uint32_t failedAt = 0;
        if (!SendDataBytes(cmd, source, length, device, &failedAt)) {
            DiagPrintf(m_log, "ERROR: Write fail!\n");
            // failedAt is a byte offset from the start of `source`, so dividing it by the page
            // size names the failing page; with 256-byte pages, offset 600 from firstPage 10 names
            // page 12.
            return TransferFailed(cmd, device, operation,
                                  "the data for page " + std::to_string(firstPage + failedAt / kPageSize), false,
                                  kTransferTimeoutMs);
        }
    }
    return {};
}

Expected<void> DeviceSet::EraseSectors(uint32_t firstSector, uint32_t sectorCount)
{
    const std::string operation = "erase of " + RangeText("sector", firstSector, sectorCount);
    // The same bound as in WritePages; testing firstSector first keeps kSectorCount - firstSector
    // from wrapping below zero.
    if (firstSector >= kSectorCount || sectorCount > kSectorCount - firstSector) {
        DiagPrintf(m_log, "ERROR: Sectors %u + %u lie outside the flash!\n", firstSector, sectorCount);
        return DeviceFailure{operation, -1, "", FailureCause::OutsideFlash, "outside the flash"};
    }
    CHidCmd cmd(*this);
    int count = cmd.OpenDevice();
    if (auto wrong = CountMismatch(count, operation))
        return *wrong;
    for (int device = 0; device < count; ++device) {
        if (!cmd.SendCommand(HID_CMD_ERASE, firstSector, sectorCount, device, kTransferTimeoutMs)) {
            return TransferFailed(cmd, device, operation, "the erase command", false, kTransferTimeoutMs);
        }
        // The device answers this read only once the erase is done: it is the
        // erase's completion handshake, and its page is thrown away.
        if (!cmd.SendCommand(HID_CMD_READ, kDescriptorPage, 1, device, kTransferTimeoutMs)) {
            return TransferFailed(cmd, device, operation, "the handshake read command", false, kTransferTimeoutMs);
        }
        uint32_t received = 0;
        // The first report of the answer waits for the whole erase, so its bound grows with the
        // sector count; the reports after it come once the erase is over and go back to the
        // ordinary bound.
        uint32_t timeoutMs = EraseHandshakeTimeoutMs(sectorCount);
        while (received < kPageSize) {
            uint32_t payload = 0;
            if (!cmd.ReadData(&payload, device, timeoutMs)) {
                return TransferFailed(cmd, device, operation, "the handshake read", true, timeoutMs);
            }
            // Every payload is added in full; the loop ends once at least one page's worth has
            // arrived.
            received += payload;
            timeoutMs = kTransferTimeoutMs;
        }
    }
    return {};
}

Expected<void> DeviceSet::WriteAreaInfo(uint16_t mainSector, uint16_t voiceSector, uint16_t mapSector)
{
    uint8_t table[kAreaTableSize];
    // Bytes the three sector numbers do not fill stay 0xFF; the numbers take two bytes each at
    // offsets 0, 2 and 4.
    std::memset(table, 0xFF, sizeof table);
    StoreLe16(table + 0, mainSector);
    StoreLe16(table + 2, voiceSector);
    StoreLe16(table + 4, mapSector);

    CHidCmd cmd(*this);
    int count = cmd.OpenDevice();
    if (count > 0) {
        if (auto wrong = CountMismatch(count, "area table"))
            return *wrong;
    }
    for (int device = 0; device < count; ++device) {
        // The table goes out as one page addressed to kAreaInfoPage, followed by its
        // kAreaTableSize bytes in data reports.
        if (!cmd.SendCommand(HID_CMD_AREA_INFO, kAreaInfoPage, 1, device, kTransferTimeoutMs)) {
            return TransferFailed(cmd, device, "area table", "the area-table command", false, kTransferTimeoutMs);
        }
        uint32_t failedAt = 0;
        if (!SendDataBytes(cmd, table, sizeof table, device, &failedAt)) {
            return TransferFailed(cmd, device, "area table", "the table's data", false, kTransferTimeoutMs);
        }
    }
    return {};
}

Expected<void> DeviceSet::SendReset()
{
    // Reset and end differ only in their base code; both take the same fixed argument pair.
    return SendBareCommand(*this, HID_CMD_RESET, kEndResetArg1, kEndResetArg2, "reset", "the reset command");
}

Expected<void> DeviceSet::SendEnd()
{
    return SendBareCommand(*this, HID_CMD_END, kEndResetArg1, kEndResetArg2, "end of the update", "the end command");
}

BootloaderVerdict ClassifyBootloaderAnswer(const uint8_t* answer, size_t length, BootloaderVerdict verdict)
{
    // An empty answer, or one starting with neither 'A' nor 'B', returns the verdict that came in
    // unchanged.
    if (length == 0)
        return verdict;
    // 'A' is followed by a decimal version: "A12" parses as 12 and is TooOld only when below
    // kMinimumBootloaderVersion; an answer starting with 'B' counts as current whatever follows.
    if (answer[0] == 'A')
        return ParseVersionNumber(answer + 1, length - 1) < kMinimumBootloaderVersion ? BootloaderVerdict::TooOld
                                                                                       : BootloaderVerdict::Current;
    if (answer[0] == 'B')
        return BootloaderVerdict::Current;
    return verdict;
}

Expected<BootloaderVerdict> DeviceSet::CheckBootloaderVersion()
{
    const char operation[] = "boot-loader version query";
    BootloaderVerdict verdict = BootloaderVerdict::Unknown;
    uint8_t answer[kBootloaderVersionAnswerSize];
    // Prefilled with 0xFF, then overwritten by each device's payload in turn.
    std::memset(answer, 0xFF, sizeof answer);

    CHidCmd cmd(*this);
    int count = cmd.OpenDevice();
    if (count == 0)
        DiagPrintf(m_log, "Can't Open HID Device\n");
    if (auto wrong = CountMismatch(count, operation))
        return *wrong;
    PrintOpenSuccess(m_log);
    for (int device = 0; device < count; ++device) {
        // A device that does not answer is a failure even when another did:
        // its boot loader is not known to be fit for the update.
        if (!cmd.SendCommand(HID_CMD_VERSION, kVersionPage, 1, device, kTransferTimeoutMs)) {
            DiagPrintf(m_log, "ERROR: Send Read Version command error!\n");
            return TransferFailed(cmd, device, operation, "the version command", false, kTransferTimeoutMs);
        }
        uint32_t payload = 0;
        if (!cmd.ReadData(&payload, device, kTransferTimeoutMs)) {
            DiagPrintf(m_log, "ERROR: Read Version fail!\n");
            return TransferFailed(cmd, device, operation, "the version query", true, kTransferTimeoutMs);
        }
        std::memcpy(answer, cmd.Payload(), sizeof answer);
        // The verdict carries over from device to device: an answer that decides nothing keeps the
        // previous verdict and a deciding one replaces it, so device 0 answering TooOld and device
        // 1 answering 'B' returns Current.
        verdict = ClassifyBootloaderAnswer(answer, sizeof answer, verdict);

        // Each answer byte is logged twice, once as a character and once in hex.
        DiagPrintf(m_log, "String code\n");
        for (int j = 0; j < kBootloaderVersionAnswerSize; ++j)
            DiagPrintf(m_log, "pReadBuf[%d]=%c\n", j, answer[j]);
        DiagPrintf(m_log, "Hex code\n");
        for (int j = 0; j < kBootloaderVersionAnswerSize; ++j)
            DiagPrintf(m_log, "pReadBuf[%d]=0x%x\n", j, unsigned(answer[j]));
    }
    // Unknown when no device gave an 'A' or 'B' answer, including when none was opened and
    // CountMismatch let that pass.
    return verdict;
}
