#include <gtest/gtest.h>

#include "backends/WrittenReport.h"
#include "hid/HidIO.h"

namespace {

// Our reports are 65 bytes (report ID 0 and 64 bytes). A device whose output
// report is longer makes Windows pad ours and count the padding: that must
// not read as "more written than given", which the HID link takes for a
// failed transfer.
TEST(WrittenReportBytes, PaddingCountsAsTheWholeReportAndFailuresStayFailures)
{
    struct Case {
        const char* what;
        int written;
        size_t given;
        int expected;
    };
    const Case cases[] = {
        {"written as given", int(kReportSize), kReportSize, int(kReportSize)},
        {"padded to a longer output report", 129, kReportSize, int(kReportSize)},
        // hidapi's Windows backend pads anything shorter than the output
        // report length (65 here) and returns that length.
        {"a shorter report padded to the device's 65 bytes", int(kReportSize), 9, 9},
        {"short write", 33, kReportSize, 33},
        {"nothing written", 0, kReportSize, 0},
        {"failure", -1, kReportSize, -1},
        {"a shorter report that failed", -1, 9, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WrittenReportBytes(c.written, c.given), c.expected);
    }
}

} // namespace
