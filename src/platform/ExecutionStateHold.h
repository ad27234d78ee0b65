#pragma once
// Windows: the system held by the thread's execution state. While a thread
// has ES_CONTINUOUS | ES_SYSTEM_REQUIRED set, Windows does not sleep for
// idleness; ES_CONTINUOUS alone gives that up again. The state is the
// thread's own, so a hold is released on the thread that took it (the
// wizard takes and releases it in its device phase).
//
// SetThreadExecutionState is reached through ExecutionStateCall, so that a
// test sees what is asked of it.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/SystemHold.h"

class ExecutionStateCall {
public:
    virtual ~ExecutionStateCall() = default;
    // As SetThreadExecutionState: the state before, 0 on failure.
    virtual uint32_t Set(uint32_t flags) = 0;
};

// The system's call.
std::unique_ptr<ExecutionStateCall> MakeExecutionStateCall();

class ExecutionStateHold final : public SystemHold {
public:
    explicit ExecutionStateHold(std::unique_ptr<ExecutionStateCall> call);
    std::unique_ptr<HeldSystem> Take(const std::string& why, DiagnosticsSink& log) override;

private:
    const std::unique_ptr<ExecutionStateCall> m_call;
    std::atomic<bool> m_toldUnheld{false};
};
