#pragma once

#include <cstddef>
#include <memory>

#include "bench_machine.h"
#include "monitor/connection_sort.h"
#include "shell/connection_view.h"
#include "support/fixed_collator.h"

namespace konnexa::bench {

// The connection page of a machine with rows endpoints (names off, traffic figures as asked): the
// list after its first fill, with the page's view over it, as the shell keeps them for every
// window.
struct Page {
    explicit Page(std::size_t rows, Traffic traffic = Traffic::Unknown)
        : machine(rows, false, traffic), monitor(machine.NewMonitor(false)) {
        monitor->UpdateConnectionList(true);
        sort = std::make_unique<ConnectionSort>(monitor->List(), collator);
        view = std::make_unique<ConnectionView>(*monitor, *sort);
    }

    Machine machine;
    std::unique_ptr<ConnectionMonitor> monitor;
    FixedCollator collator;
    std::unique_ptr<ConnectionSort> sort;
    std::unique_ptr<ConnectionView> view;
};

}  // namespace konnexa::bench
