// The table pages and the statistics page: each filler keeps its list in step with the
// system's table or counters and tells the list's view what changed.
#include <QScopeGuard>

#include "platform/platform.h"
#include "qt/main_form.h"
#include "qt/report_model.h"
#include "tables/statistics_fillers.h"
#include "tables/table_fillers.h"

namespace konnexa {

namespace {

// Runs a filler on the list of a view; the view hears the changes also when the filler fails.
template <typename Source, typename Filler>
void FillList(ReportModel& model, Source* source, Filler filler) {
    if (source == nullptr) {
        return;  // a platform without this seam has nothing to show
    }
    const auto tell = qScopeGuard([&model] { model.Flush(); });
    filler(model.List(), *source);
}

}  // namespace

void TMainForm::FillArpTable() {
    FillList(ModelOf(lvARP), platform_.tables.get(), konnexa::FillArpTable);
}

void TMainForm::FillAddressTable() {
    FillList(ModelOf(lvIPAdress), platform_.tables.get(), konnexa::FillAddressTable);
}

void TMainForm::FillNicTable() {
    FillList(ModelOf(lvNIC), platform_.tables.get(), konnexa::FillNicTable);
}

void TMainForm::FillRouteTable() {
    FillList(ModelOf(lvRouting), platform_.tables.get(), konnexa::FillRouteTable);
}

void TMainForm::FillInterfaceStatistics() {
    FillList(ModelOf(lvInt), platform_.tables.get(), konnexa::FillInterfaceStatistics);
}

void TMainForm::FillIpStatistics() {
    FillList(ModelOf(lvIPstat), platform_.statistics.get(), konnexa::FillIpStatistics);
}

void TMainForm::FillIcmpStatistics() {
    FillList(ModelOf(lvICMPstat), platform_.statistics.get(), konnexa::FillIcmpStatistics);
}

void TMainForm::FillTcpStatistics() {
    FillList(ModelOf(lvTCPstat), platform_.statistics.get(), konnexa::FillTcpStatistics);
}

void TMainForm::FillUdpStatistics() {
    FillList(ModelOf(lvUDPStat), platform_.statistics.get(), konnexa::FillUdpStatistics);
}

}  // namespace konnexa
