#pragma once
// Millisecond time: a steady clock for real runs, a virtual one for tests in
// which sleeping advances time at once.

#include <atomic>
#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps like a 32-bit tick counter.
    virtual uint32_t TickCount() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    // The station's wall clock: seconds since 1970 in UTC.
    virtual int64_t UtcSeconds();
};

class SteadyClock final : public Clock {
public:
    uint32_t TickCount() override;
    void Sleep(uint32_t ms) override;
};

class VirtualClock final : public Clock {
public:
    // Its wall clock starts at the station's time when it is made, and then
    // moves with its ticks alone.
    explicit VirtualClock(uint64_t startMs = 0);
    uint32_t TickCount() override { return static_cast<uint32_t>(m_nowMs.load()); }
    void Sleep(uint32_t ms) override { m_nowMs += ms; }
    int64_t UtcSeconds() override { return m_utcStart + static_cast<int64_t>(m_nowMs.load() / 1000); }
    void Advance(uint64_t ms) { m_nowMs += ms; }
    uint64_t NowMs() const { return m_nowMs.load(); }

private:
    std::atomic<uint64_t> m_nowMs;
    const int64_t m_utcStart;
};
