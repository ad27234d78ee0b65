// The Windows hold: the thread's execution state asked for while a hold
// lives and given up when it ends; a refusal said once in the log.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/ExecutionStateHold.h"

namespace {

class RecordedCall final : public ExecutionStateCall {
public:
    RecordedCall(std::vector<uint32_t>& calls, bool refuses) : m_calls(calls), m_refuses(refuses) {}
    uint32_t Set(uint32_t flags) override
    {
        m_calls.push_back(flags);
        return m_refuses ? 0 : ES_CONTINUOUS;
    }

private:
    std::vector<uint32_t>& m_calls;
    const bool m_refuses;
};

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(ExecutionStateHold, AsksForTheSystemWhileHeldAndGivesItUpAfter)
{
    std::vector<uint32_t> calls;
    ExecutionStateHold hold(std::make_unique<RecordedCall>(calls, false));
    CapturingDiagnostics log;
    {
        const std::unique_ptr<HeldSystem> held = hold.Take("why", log);
        EXPECT_EQ(calls, (std::vector<uint32_t>{ES_CONTINUOUS | ES_SYSTEM_REQUIRED}));
    }
    EXPECT_EQ(calls, (std::vector<uint32_t>{ES_CONTINUOUS | ES_SYSTEM_REQUIRED, ES_CONTINUOUS}));
    EXPECT_FALSE(log.HoldsErrors());
}

TEST(ExecutionStateHold, ARefusalIsSaidOnceAndNothingIsGivenUp)
{
    std::vector<uint32_t> calls;
    ExecutionStateHold hold(std::make_unique<RecordedCall>(calls, true));
    CapturingDiagnostics log;
    hold.Take("why", log).reset();
    hold.Take("why", log).reset();
    EXPECT_EQ(calls, (std::vector<uint32_t>{ES_CONTINUOUS | ES_SYSTEM_REQUIRED, ES_CONTINUOUS | ES_SYSTEM_REQUIRED}));
    EXPECT_EQ(CountOf(log.Text(), "WARNING: sleep is not held off"), 1) << log.Text();
    EXPECT_FALSE(log.HoldsErrors());
}

// The system's own call (Wine's here): taken and given up on this thread.
TEST(ExecutionStateHold, TheSystemsCallIsMadeAndUndone)
{
    const std::unique_ptr<SystemHold> hold = MakeSystemHold();
    CapturingDiagnostics log;
    hold->Take("why", log).reset();
    EXPECT_NE(log.Text().find("held off"), std::string::npos) << log.Text();
}

} // namespace
