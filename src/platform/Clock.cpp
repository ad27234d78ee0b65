/*
 * Implements the real clock over std::chrono's steady clock and thread sleep, the base wall clock,
 * and the start of the virtual clock.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

#include "platform/WallTime.h"

int64_t Clock::UtcSeconds()
{
    return WallTimeUtcSeconds();
}

VirtualClock::VirtualClock(uint64_t startMs) : m_nowMs(startMs), m_utcStart(WallTimeUtcSeconds()) {}

uint32_t SteadyClock::TickCount()
{
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // The cast keeps the low 32 bits, so the tick wraps about every 49.7 days.
    return static_cast<uint32_t>(ms);
}

void SteadyClock::Sleep(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
