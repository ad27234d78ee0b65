// Byte layout of command reports, and the pure rules of the command layer.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "hid/DeviceSet.h"
#include "hid/Protocol.h"
#include "hidbackend/HidBackend.h"
#include "platform/Clock.h"
#include "platform/Diagnostics.h"

namespace {

// A device set over no devices: its command set is all these tests need.
struct CommandSetOnly {
    // The backend has no devices, so only the command-set selection of the DeviceSet is used; the
    // clock and log are here because the DeviceSet constructor takes them.
    NoHidBackend backend;
    VirtualClock clock;
    NullDiagnostics log;
    // Members are built in the order they are declared, so devices must stay below the three
    // members it is given references to.
    DeviceSet devices{backend, clock, log};
};

// The report starts zeroed, so the 0xCC tail that Expected demands can only come from
// BuildCommandReport itself. The code byte comes from the set's CommandCode, so the selected
// command set decides what is written.
std::vector<uint8_t> CommandReport(const DeviceSet& devices, uint8_t baseCode, uint32_t arg1, uint32_t arg2)
{
    CommandPacket packet;
    packet.code = devices.CommandCode(baseCode);
    packet.arg1 = arg1;
    packet.arg2 = arg2;
    std::vector<uint8_t> report(kReportSize, 0x00);
    BuildCommandReport(packet, report.data());
    return report;
}

// The tables spell out only the first 19 bytes; padding the rest with 0xCC makes each case also
// check the whole tail of the report.
std::vector<uint8_t> Expected(std::vector<uint8_t> head)
{
    head.resize(kReportSize, 0xCC);
    return head;
}

struct ReportCase {
    const char* name;
    int deviceSpecific;
    uint8_t baseCode;
    std::vector<uint8_t> head;  // bytes 0..18; the rest is 0xCC
};

TEST(CommandReport, MatchesKnownByteTables)
{
    // Each command appears under both command sets with arg1 128 and arg2 1. The two read rows
    // must differ, while the two version rows are identical, so the version code must not move
    // when shifted codes are selected.
    const ReportCase cases[] = {
        {"page read of page 128, base codes", 0, HID_CMD_READ,
         {0x00, 0xA2, 0x0E, 0x80, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x66, 0x77, 0x01, 0x86, 0x83, 0x06, 0x00,
          0x00}},
        {"page read of page 128, shifted codes", 1, HID_CMD_READ,
         {0x00, 0xE2, 0x0E, 0x80, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x66, 0x77, 0x01, 0x86, 0xC3, 0x06, 0x00,
          0x00}},
        {"version keeps 0xA7 under base codes", 0, HID_CMD_VERSION,
         {0x00, 0xA7, 0x0E, 0x80, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x66, 0x77, 0x01, 0x86, 0x8C, 0x06, 0x00,
          0x00}},
        {"version keeps 0xA7 under shifted codes", 1, HID_CMD_VERSION,
         {0x00, 0xA7, 0x0E, 0x80, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x66, 0x77, 0x01, 0x86, 0x8C, 0x06, 0x00,
          0x00}},
    };
    CommandSetOnly set;
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection stays on the one DeviceSet from case to case, so every case sets it again
        // before it builds a report.
        set.devices.SelectCommandSet(c.deviceSpecific);
        EXPECT_EQ(CommandReport(set.devices, c.baseCode, 128, 1), Expected(c.head));
    }
}

TEST(CommandReport, ShiftedCodesCoverTheSixOffsetCommands)
{
    CommandSetOnly set;
    const uint8_t bases[] = {HID_CMD_ERASE, HID_CMD_READ,  HID_CMD_WRITE,
                             HID_CMD_END,   HID_CMD_RESET, HID_CMD_AREA_INFO};
    for (uint8_t base : bases) {
        // Switching back to base codes on every pass shows that the selection can be undone and is
        // not one-way.
        set.devices.SelectCommandSet(false);
        EXPECT_EQ(set.devices.CommandCode(base), base);
        set.devices.SelectCommandSet(true);
        // Casting the sum to uint8_t compares the byte that is actually sent, not an int promoted
        // from the addition.
        EXPECT_EQ(set.devices.CommandCode(base), uint8_t(base + 0x40));
    }
}

TEST(CommandReport, ParseAcceptsOnlyIntactPackets)
{
    CommandPacket sent;
    sent.code = HID_CMD_END;
    sent.arg1 = kEndResetArg1;
    sent.arg2 = kEndResetArg2;
    uint8_t good[kReportSize];
    // A round trip: the END packet with the reset arguments must parse back to the same code and
    // arguments.
    BuildCommandReport(sent, good);

    CommandPacket parsed;
    ASSERT_TRUE(ParseCommandReport(good, &parsed));
    EXPECT_EQ(parsed.code, sent.code);
    EXPECT_EQ(parsed.arg1, sent.arg1);
    EXPECT_EQ(parsed.arg2, sent.arg2);

    struct Damage {
        const char* name;
        // Report byte 1 holds packet byte 0, so every packet offset is shifted by one. Arg1Offset
        // + 3 is the last of the four bytes of the 32-bit arg1.
        size_t reportByte;
    };
    const Damage damages[] = {
        {"header length", 1 + kPacketLengthOffset},
        {"argument covered by the checksum", 1 + kPacketArg1Offset + 3},
        {"signature", 1 + kPacketSignatureOffset},
        {"checksum", 1 + kPacketChecksumOffset},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        uint8_t bad[kReportSize];
        std::memcpy(bad, good, sizeof bad);
        // A single flipped bit in each region must be refused on its own. A check that covered
        // only part of the packet would let at least one of these cases through.
        bad[d.reportByte] ^= 0x01;
        EXPECT_FALSE(ParseCommandReport(bad, &parsed));
    }
}

TEST(BootloaderAnswer, VerdictTable)
{
    using V = BootloaderVerdict;
    struct Case {
        const char* answer;
        V before;
        V verdict;
    };
    // The before column is the verdict held from an earlier answer. Only an unknown kind letter
    // keeps it. 'A' answers are compared with 108 after skipping white space, an optional sign and
    // digits up to the first non-digit. 'B' is current whatever follows it.
    const Case cases[] = {
        {"A107", V::Unknown, V::TooOld},
        {"A108", V::Unknown, V::Current},
        {"A1000", V::Unknown, V::Current},
        {"B", V::Unknown, V::Current},
        {"B050", V::TooOld, V::Current},
        {"X", V::Unknown, V::Unknown},
        {"X", V::TooOld, V::TooOld},             // an unrecognised answer keeps the last verdict
        {"a107", V::Unknown, V::Unknown},          // the kind letter is case-sensitive
        {"A 107", V::Unknown, V::TooOld},         // white space before the number
        {"A\t+108", V::Unknown, V::Current},       // and a sign
        {"A-200", V::Unknown, V::TooOld},         // negative numbers are below 108
        {"A", V::Unknown, V::TooOld},             // no digits read as 0
        {"A1x09", V::Unknown, V::TooOld},         // digits end at the first non-digit
        {"A99999999999999999999999999", V::Unknown, V::Current},  // too long to fit: still not old
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        uint8_t answer[kBootloaderVersionAnswerSize];
        // The unused tail is 0xFF and not zero, so no answer ends in a NUL by chance. The digits
        // must end at a byte that is not a digit, or at the given size.
        std::memset(answer, 0xFF, sizeof answer);
        std::memcpy(answer, c.answer, std::strlen(c.answer));
        EXPECT_EQ(ClassifyBootloaderAnswer(answer, sizeof answer, c.before), c.verdict);
    }
}

TEST(BootloaderAnswer, NumberStopsAtTheAnswerEnd)
{
    // A text of digits right up to the last byte, no terminator after it.
    uint8_t answer[kBootloaderVersionAnswerSize];
    // Every byte after 'A' is a digit, so no terminator exists inside the buffer. The expected
    // TooOld (the value 7) shows the parse stops at the given size.
    std::memset(answer, '0', sizeof answer);
    answer[0] = 'A';
    answer[sizeof answer - 1] = '7';
    EXPECT_EQ(ClassifyBootloaderAnswer(answer, sizeof answer, BootloaderVerdict::Unknown), BootloaderVerdict::TooOld);
}

TEST(TransferBounds, EraseHandshakeGrowsWithTheErase)
{
    // The bound is 5000 ms plus 500 ms for each unit of the argument, so 2048 gives 5000 +
    // 1,024,000 = 1,029,000 ms. At the top of the range the result is held at the uint32_t maximum
    // and does not wrap to a short value.
    EXPECT_EQ(kTransferTimeoutMs, 5000u);
    EXPECT_EQ(EraseHandshakeTimeoutMs(0), 5000u);
    EXPECT_EQ(EraseHandshakeTimeoutMs(1), 5500u);
    EXPECT_EQ(EraseHandshakeTimeoutMs(2048), 5000u + 2048u * 500u);
    // Never wraps round to a short bound.
    EXPECT_EQ(EraseHandshakeTimeoutMs(std::numeric_limits<uint32_t>::max()), std::numeric_limits<uint32_t>::max());
}

} // namespace
