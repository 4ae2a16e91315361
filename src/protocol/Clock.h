#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <vector>

namespace wz3 {

// Every tick and wall-clock read of the core goes through a Clock, so that
// tests step a day of timers by hand and choose the time zone.
class Clock {
  public:
    virtual ~Clock() = default;

    // Milliseconds from an arbitrary start, never going backwards.
    virtual int64_t TickMs() const = 0;
    // Milliseconds since 1970 (UTC) on the PC's wall clock.
    virtual int64_t WallMs() const = 0;
    // Local calendar time of a moment in seconds since 1970; every field -1
    // when the calendar cannot hold that moment.
    virtual std::tm LocalTime(std::time_t t) const = 0;
    // Seconds since 1970 of a local calendar time (fields as std::mktime reads them).
    virtual std::time_t FromLocalTime(std::tm local) const = 0;

    // Called after the clock has moved by hand, so that waiters can look
    // again; the real clock never calls it. Returns a handle for Unsubscribe.
    virtual int Subscribe(std::function<void()> moved) = 0;
    virtual void Unsubscribe(int handle) = 0;
};

// The machine's clocks and time zone.
class SystemClock final : public Clock {
  public:
    int64_t TickMs() const override;
    int64_t WallMs() const override;
    std::tm LocalTime(std::time_t t) const override;
    std::time_t FromLocalTime(std::tm local) const override;
    int Subscribe(std::function<void()>) override { return 0; }
    void Unsubscribe(int) override {}

    // One clock for the whole process.
    static SystemClock& Instance();
};

// A clock that moves only when told, in a fixed time zone (UTC+8 unless set).
class ManualClock final : public Clock {
  public:
    explicit ManualClock(int64_t wallMs = 1767225600000 /* 2026-01-01 00:00 UTC */,
                         int utcOffsetSeconds = 8 * 3600);

    int64_t TickMs() const override;
    int64_t WallMs() const override;
    std::tm LocalTime(std::time_t t) const override;
    std::time_t FromLocalTime(std::tm local) const override;
    int Subscribe(std::function<void()> moved) override;
    void Unsubscribe(int handle) override;

    // Moves tick and wall clock forward together, then tells the subscribers.
    void Advance(int64_t ms);
    // Sets the wall clock alone (the PC clock was changed); the tick keeps going.
    void SetWallMs(int64_t wallMs);
    // Sets the wall clock to a local date and time in this clock's zone.
    void SetLocal(int year, int month, int day, int hour, int minute, int second = 0);
    void SetUtcOffset(int seconds);

  private:
    void Notify();

    mutable std::mutex mutex_;
    int64_t tickMs_ = 0;
    int64_t wallMs_;
    int utcOffset_;
    int nextHandle_ = 1;
    std::vector<std::pair<int, std::function<void()>>> subscribers_;
};

}  // namespace wz3
