#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "monitor/connection_monitor.h"
#include "platform/connection_end_source.h"
#include "platform/endpoint_table_source.h"
#include "platform/process_source.h"
#include "usage/live_usage_counting.h"
#include "usage/usage_recorder.h"
#include "usage/usage_store.h"

namespace konnexa {

// konnexa-log's --record: counts the usage per program at each refresh of the monitor and keeps
// it in the database. What the database has to say goes to err as a message of the program;
// a database that cannot be used leaves the log running without history. While another program
// of the user writes the database, this one says so once and takes over when that one ends.
class UsageRecording {
public:
    // An empty databasePath is the user's default database.
    UsageRecording(ConnectionMonitor& monitor, EndpointTableSource& endpoints,
                   ConnectionEndSource& ends, ProcessSource& processes,
                   const std::string& databasePath, int keepDays, std::FILE* err);
    ~UsageRecording();
    UsageRecording(const UsageRecording&) = delete;
    UsageRecording& operator=(const UsageRecording&) = delete;

    // After each refresh: takes what it counted; written once a minute.
    void Refreshed(std::chrono::system_clock::time_point time);
    // At the end of the run: writes what is held.
    void Finish(std::chrono::system_clock::time_point time);

    const LiveUsageCounting& Counting() const { return counting_; }

private:
    void Tell(const std::optional<std::string>& message);

    LiveUsageCounting counting_;
    std::FILE* err_;
    // Both absent when no database could be named.
    std::unique_ptr<UsageStore> store_;
    std::unique_ptr<UsageRecorder> recorder_;
    bool toldElsewhere_ = false;
};

}  // namespace konnexa
