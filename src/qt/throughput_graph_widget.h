#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace konnexa {

class MainShell;

// The statistics page's throughput graph: the choice of adapter, the current and peak rates
// and the plot of the last five minutes, all as the shell lays them out.
class ThroughputGraphWidget : public QWidget {
    Q_OBJECT

public:
    ThroughputGraphWidget(MainShell& shell, QWidget* parent);

    // The shell has new samples or another choice of adapter.
    void Changed();

    QComboBox* Choices() const { return choices_; }
    QLabel* ReceivedText() const { return received_; }
    QLabel* SentText() const { return sent_; }

private:
    class Plot;

    MainShell& shell_;
    QComboBox* choices_ = nullptr;
    QLabel* received_ = nullptr;
    QLabel* sent_ = nullptr;
    Plot* plot_ = nullptr;
    std::vector<std::string> shownChoices_;
};

}  // namespace konnexa
