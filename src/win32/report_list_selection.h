#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace konnexa {

// The selection and the focus of an owner-data list control, by item: read without walking
// every item, and kept on their rows while the rows are removed or reordered, which the control
// learns of only afterwards. Used while the control shows every row of its list in order.
class ControlSelection {
public:
    static constexpr UINT kSelectedAndFocused = LVIS_SELECTED | LVIS_FOCUSED;

    // The control; null once it is gone.
    void SetControl(HWND control) { handle_ = control; }

    // The first item of the control with this state (LVNI_SELECTED, LVNI_FOCUSED).
    std::optional<std::size_t> Item(UINT flags) const;
    std::vector<std::size_t> SelectedItems() const;
    // Takes the selection and the focus from the items that have them.
    void Clear();

    // While rows are removed: the selected and the focused row are followed here, by their
    // indexes in the list as it is now; the control learns of the removals when they are over.
    bool Tracking() const { return tracking_; }
    void BeginRemovals();
    void RowRemoved(std::size_t index);
    // Tells the control its new count (syncCount), puts the selection and the focus where
    // their rows went, and draws the rows that are others now.
    void FinishRemovals(const std::function<void()>& syncCount);
    // The control's items are chosen anew: nothing followed counts any more.
    void ForgetRemovals();

    // Before and after a reordering: the selection and the focus follow their rows.
    void OrderChanging();
    void OrderChanged(std::span<const std::size_t> oldIndexOfNew);

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    HWND handle_ = nullptr;
    bool tracking_ = false;
    std::optional<std::size_t> trackedSelected_;
    std::optional<std::size_t> trackedFocused_;
    // The first row removed, by its index in the list as it is now; kNone for none.
    std::size_t firstRemoved_ = kNone;
    // The selection and focus of a reordering, by the rows' indexes before it.
    std::vector<std::size_t> selectedBeforeOrder_;
    std::optional<std::size_t> focusedBeforeOrder_;
};

}  // namespace konnexa
