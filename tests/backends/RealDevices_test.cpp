#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "backends/HidapiBackend.h"
#include "platform/Diagnostics.h"

namespace {

// The start-up's real devices are hidapi's. It starts and says nothing, or
// (as under a Wine whose cfgmgr32 lacks a function hidapi needs) it does
// not, and says which call failed and hidapi's own reason.
TEST(RealDevices, AreHidapisWhichStartsOrSaysWhyNot)
{
    NullDiagnostics log;
    const auto backend = MakeHidapiBackend(log);
    ASSERT_NE(dynamic_cast<HidapiBackend*>(backend.get()), nullptr);
    const std::string failure = backend->StartFailure();
    if (!failure.empty()) {
        EXPECT_THAT(failure, ::testing::StartsWith("hid_init() failed: "));
    }
}

} // namespace
