#pragma once

namespace konnexa {

// A high-resolution clock started when the object is made.
class THRTimer {
public:
    THRTimer();

    bool Available() const { return available_; }
    // Counts per second of the underlying clock, 0 when there is none.
    double Frequency() const { return frequency_; }
    // The clock's count when the object was made.
    double StartCount() const { return startCount_; }

    // The clock's count now.
    double Count() const;
    // Seconds since the object was made.
    double ElapsedSeconds() const;

private:
    bool available_ = false;
    double startCount_ = 0;
    double frequency_ = 0;
};

// The process's one timer, made on first use.
THRTimer& GlobalHRTimer();

}  // namespace konnexa
