// The columns of a report list view's control: their widths, the extra columns, the header's
// pictures and the sorted column's mark.
#include "win32/report_list_columns.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/windows/wide_text.h"

namespace konnexa {

namespace {

// The width of a column that takes the rest when there is no rest.
constexpr int kLeastAutoWidth = 150;
// The room a header needs beside its caption's text.
constexpr int kCaptionPadding = 16;

}  // namespace

ReportListColumns::ReportListColumns(const ReportList& list, int dpi)
    : list_(list), dpi_(dpi), headerImages_(list.ColumnCount(), -1) {
    for (int column = 0; column < static_cast<int>(list_.ColumnCount()); ++column) {
        const ReportColumn& definition = list_.Column(column);
        widths_.push_back(definition.TakesRest() ? 0 : MulDiv(definition.width, dpi, 96));
    }
    leastAutoWidth_ = MulDiv(kLeastAutoWidth, dpi, 96);
    captionPadding_ = MulDiv(kCaptionPadding, dpi, 96);
}

void ReportListColumns::Insert(HWND control) {
    handle_ = control;
    for (int column = 0; column < static_cast<int>(list_.ColumnCount()); ++column) {
        const ReportColumn& definition = list_.Column(column);
        std::wstring caption = WideFromUtf8(definition.caption);
        LVCOLUMNW lvColumn{};
        lvColumn.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        // The first column of a list view is always left-aligned; the others follow the list.
        lvColumn.fmt = definition.alignRight && column > 0 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        // Never narrower than the caption in the list's font.
        int& width = widths_[static_cast<std::size_t>(column)];
        if (width > 0) {
            width = std::max(width, CaptionWidth(caption));
        }
        lvColumn.cx = definition.hidden ? 0 : width > 0 ? width : leastAutoWidth_;
        lvColumn.pszText = caption.data();
        lvColumn.iSubItem = column;
        ListView_InsertColumn(handle_, column, &lvColumn);
    }
}

int ReportListColumns::CaptionWidth(const std::wstring& caption) const {
    return static_cast<int>(SendMessageW(handle_, LVM_GETSTRINGWIDTHW, 0,
                                         reinterpret_cast<LPARAM>(caption.c_str()))) +
           captionPadding_;
}

bool ReportListColumns::ResizesHidden(const NMHDR& header) const {
    if (header.code != HDN_BEGINTRACKW && header.code != HDN_BEGINTRACKA &&
        header.code != HDN_DIVIDERDBLCLICKW && header.code != HDN_DIVIDERDBLCLICKA) {
        return false;
    }
    const int column = reinterpret_cast<const NMHEADERW&>(header).iItem;
    return column >= 0 && column < static_cast<int>(list_.ColumnCount()) &&
           list_.Column(column).hidden;
}

void ReportListColumns::Fit() {
    int fixed = 0;
    int autoColumns = 0;
    for (std::size_t extra = 0; extra < extras_.size(); ++extra) {
        fixed += ListView_GetColumnWidth(handle_, static_cast<int>(widths_.size() + extra));
    }
    for (int column = 0; column < static_cast<int>(widths_.size()); ++column) {
        if (widths_[static_cast<std::size_t>(column)] > 0) {
            // As the person has left them.
            fixed += ListView_GetColumnWidth(handle_, column);
        } else {
            ++autoColumns;
        }
    }
    if (autoColumns == 0) {
        return;
    }
    RECT client{};
    GetClientRect(handle_, &client);
    // The room left beside the fixed columns; where there is none, a width of its own that
    // long texts can still be scrolled to.
    const int rest =
        std::max<int>(leastAutoWidth_, (client.right - client.left - fixed) / autoColumns);
    for (int column = 0; column < static_cast<int>(widths_.size()); ++column) {
        if (widths_[static_cast<std::size_t>(column)] <= 0) {
            ListView_SetColumnWidth(handle_, column, rest);
        }
    }
}

void ReportListColumns::SetHeaderImage(int column, int imageIndex, bool hasImages) {
    if (column < 0 || column >= static_cast<int>(headerImages_.size()) || handle_ == nullptr) {
        return;
    }
    if (headerImages_[static_cast<std::size_t>(column)] == imageIndex) {
        return;
    }
    headerImages_[static_cast<std::size_t>(column)] = imageIndex;
    // The mark goes to the header item itself, which every list control draws the same way.
    HWND header = ListView_GetHeader(handle_);
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, column, &item);
    item.mask = HDI_FORMAT | HDI_IMAGE;
    if (imageIndex >= 0 && hasImages) {
        item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
        item.iImage = imageIndex;
    } else {
        item.fmt &= ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
        item.iImage = I_IMAGENONE;
    }
    Header_SetItem(header, column, &item);
}

int ReportListColumns::HeaderImage(int column) const {
    if (column < 0 || column >= static_cast<int>(headerImages_.size())) {
        return -1;
    }
    return headerImages_[static_cast<std::size_t>(column)];
}

void ReportListColumns::MarkSorted(int column) {
    if (column == shaded_) {
        return;
    }
    shaded_ = column;
    if (handle_ != nullptr) {
        // The control's own mark of the sorted column, which it shades where the system draws
        // it; the owner's cell colours shade it everywhere else.
        SendMessageW(handle_, LVM_SETSELECTEDCOLUMN, static_cast<WPARAM>(column), 0);
        InvalidateRect(handle_, nullptr, TRUE);
    }
}

void ReportListColumns::SetLeastFillWidth(int width) {
    leastAutoWidth_ = std::max(leastAutoWidth_, width);
    if (handle_ != nullptr) {
        Fit();
    }
}

void ReportListColumns::ColumnChanged(int column) {
    if (handle_ == nullptr) {
        return;
    }
    const ReportColumn& definition = list_.Column(column);
    std::wstring caption = WideFromUtf8(definition.caption);
    LVCOLUMNW lvColumn{};
    // The alignment goes with the text: some list controls take a text alone as left-aligned.
    lvColumn.mask = LVCF_TEXT | LVCF_FMT;
    lvColumn.fmt = definition.alignRight && column > 0 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    lvColumn.pszText = caption.data();
    ListView_SetColumn(handle_, column, &lvColumn);
    int& width = widths_[static_cast<std::size_t>(column)];
    if (width > 0) {
        // Shown again with its designed width, never narrower than its new caption.
        width = std::max(width, CaptionWidth(caption));
        ListView_SetColumnWidth(handle_, column, definition.hidden ? 0 : width);
    }
    Fit();
}

void ReportListColumns::ColumnWidthChanged(int column) {
    if (handle_ != nullptr && list_.ColumnWidth(column) > 0) {
        ListView_SetColumnWidth(handle_, column, list_.ColumnWidth(column));
    }
}

void ReportListColumns::SetExtras(std::vector<ExtraColumn> columns) {
    const auto own = static_cast<int>(list_.ColumnCount());
    if (handle_ != nullptr) {
        for (auto extra = static_cast<int>(extras_.size()); extra > 0; --extra) {
            ListView_DeleteColumn(handle_, own + extra - 1);
        }
    }
    extras_ = std::move(columns);
    headerImages_.resize(static_cast<std::size_t>(own) + extras_.size(), -1);
    if (handle_ == nullptr) {
        return;
    }
    for (std::size_t extra = 0; extra < extras_.size(); ++extra) {
        std::wstring caption = WideFromUtf8(extras_[extra].caption);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = extras_[extra].alignRight ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.cx = MulDiv(extras_[extra].width, dpi_, 96);
        column.pszText = caption.data();
        column.iSubItem = own + static_cast<int>(extra);
        ListView_InsertColumn(handle_, own + static_cast<int>(extra), &column);
    }
    if (!extras_.empty() && own > 0) {
        // Before the list's last column, whose long texts would push them out of sight.
        std::vector<int> order;
        for (int column = 0; column + 1 < own; ++column) {
            order.push_back(column);
        }
        for (std::size_t extra = 0; extra < extras_.size(); ++extra) {
            order.push_back(own + static_cast<int>(extra));
        }
        order.push_back(own - 1);
        ListView_SetColumnOrderArray(handle_, static_cast<int>(order.size()), order.data());
    }
    Fit();
    InvalidateRect(handle_, nullptr, FALSE);
}

std::vector<int> ReportListColumns::ExtraWidths() const {
    std::vector<int> widths;
    const auto own = static_cast<int>(list_.ColumnCount());
    for (std::size_t extra = 0; extra < extras_.size(); ++extra) {
        const int width = handle_ != nullptr
                              ? ListView_GetColumnWidth(handle_, own + static_cast<int>(extra))
                              : MulDiv(extras_[extra].width, dpi_, 96);
        widths.push_back(MulDiv(width, 96, dpi_));
    }
    return widths;
}

}  // namespace konnexa
