/*
 * Takes a sleep hold by setting the thread's execution state and returns an object whose
 * destruction clears it again. When setting fails, a plain HeldSystem is returned instead, so
 * callers release the same way in both cases.
 */
#include "platform/ExecutionStateHold.h"

#include <windows.h>

namespace {

class SystemExecutionStateCall final : public ExecutionStateCall {
public:
    uint32_t Set(uint32_t flags) override { return SetThreadExecutionState(flags); }
};

class ExecutionStateHeld final : public HeldSystem {
public:
    explicit ExecutionStateHeld(ExecutionStateCall& call) : m_call(call) {}
    // Setting ES_CONTINUOUS alone drops the system-required flag. The call object is owned by the
    // hold, which must outlive this object.
    ~ExecutionStateHeld() override { m_call.Set(ES_CONTINUOUS); }
    ExecutionStateHeld(const ExecutionStateHeld&) = delete;
    ExecutionStateHeld& operator=(const ExecutionStateHeld&) = delete;

private:
    ExecutionStateCall& m_call;
};

} // namespace

std::unique_ptr<ExecutionStateCall> MakeExecutionStateCall()
{
    return std::make_unique<SystemExecutionStateCall>();
}

ExecutionStateHold::ExecutionStateHold(std::unique_ptr<ExecutionStateCall> call) : m_call(std::move(call)) {}

// The reason is the progress page's to give (ShutdownBlockReasonCreate needs
// a window); the execution state takes none.
std::unique_ptr<HeldSystem> ExecutionStateHold::Take(const std::string&, DiagnosticsSink& log)
{
    if (m_call->Set(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) == 0) {
        // exchange lets the warning appear once per hold object, however often taking fails.
        if (!m_toldUnheld.exchange(true))
            DiagPrintf(log, "WARNING: sleep is not held off during the update: SetThreadExecutionState failed\n");
        return std::make_unique<HeldSystem>();
    }
    DiagPrintf(log, "Sleep is held off while the devices are written (thread execution state)\n");
    return std::make_unique<ExecutionStateHeld>(*m_call);
}
