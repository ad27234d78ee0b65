/*
 * Builds the Windows system hold from the thread's execution-state call.
 */
#include "platform/SystemHold.h"

#include "platform/ExecutionStateHold.h"

std::unique_ptr<SystemHold> MakeSystemHold()
{
    return std::make_unique<ExecutionStateHold>(MakeExecutionStateCall());
}
