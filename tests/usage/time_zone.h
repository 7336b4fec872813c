#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Zone names of the system's time zone database; Windows' C library knows none of them. A zone
// written out ("CET-1", one hour east of UTC without summer time) works everywhere.
#ifdef _WIN32
#define SKIP_WITHOUT_ZONE_DATABASE() GTEST_SKIP() << "no time zone database"
#else
#define SKIP_WITHOUT_ZONE_DATABASE() static_cast<void>(0)
#endif

namespace konnexa::testing {

// Puts the process into a time zone for one test and back afterwards.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        Set(zone);
    }
    ~TimeZone() {
        if (old_) {
            Set(old_->c_str());
        } else {
#ifdef _WIN32
            _putenv("TZ=");
#else
            unsetenv("TZ");
#endif
            Apply();
        }
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    static void Set(const char* zone) {
#ifdef _WIN32
        _putenv((std::string("TZ=") + zone).c_str());
#else
        setenv("TZ", zone, 1);
#endif
        Apply();
    }
    static void Apply() {
#ifdef _WIN32
        _tzset();
#else
        tzset();
#endif
    }
    std::optional<std::string> old_;
};

}  // namespace konnexa::testing
