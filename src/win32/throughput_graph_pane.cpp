/*
 * Hosts the throughput graph in a painted child pane with a drop-down list of graph choices at its
 * top left. Changed pulls the choices and the current choice from the shell, updates the list and
 * asks for a repaint. Paint asks the shell for a layout in the plot's size and draws from it the
 * rate texts, the grid with its axis labels, and the received and sent lines. A new selection in
 * the list goes back to the shell through GraphChoiceMade; the list's selection is set again only
 * by Changed.
 */
#include "win32/throughput_graph_pane.h"

#include <algorithm>

#include "platform/windows/wide_text.h"
#include "shell/main_shell.h"
#include "win32/gui_handles.h"
#include "win32/painted_pane.h"

namespace konnexa {
namespace {

constexpr wchar_t kPaneClass[] = L"KonnexaThroughputGraph";
constexpr int kChoicesId = 1;
constexpr int kMargin = 4;

// Measures in whatever font is selected into dc at the moment, so callers select the pane's font
// first.
int TextWidth(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

}  // namespace

ThroughputGraphPane::ThroughputGraphPane(HWND parent, int controlId, MainShell& shell, HFONT font)
    : shell_(shell), font_(font) {
    // The pane comes first because the list is its child. The list's width of 200 is replaced as
    // soon as Changed measures the choices.
    window_ = CreatePaintedPane(parent, kPaneClass, Proc, controlId, this);
    choices_ = CreateWindowExW(0, L"COMBOBOX", L"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                               kMargin, kMargin, 200, 200, window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kChoicesId)),
                               GetModuleHandleW(nullptr), nullptr);
    SendMessageW(choices_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    // Fills the list and sets its selection from the shell, so the pane shows the current choice
    // from the start.
    Changed();
}

void ThroughputGraphPane::Place(const RECT& area) {
    MoveWindow(window_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

void ThroughputGraphPane::Changed() {
    const std::vector<std::string> choices = shell_.GraphChoices();
    // The list is emptied and refilled only when the choices differ from the ones it shows, so an
    // update that brings only new samples just sets the selection and repaints.
    if (choices != shownChoices_) {
        SendMessageW(choices_, CB_RESETCONTENT, 0, 0);
        HDC dc = GetDC(choices_);
        int widest = 0;
        {
            // The inner block ends before ReleaseDC, so the font is taken out of the DC before the
            // DC is handed back.
            const Selected font(dc, font_);
            for (const std::string& choice : choices) {
                const std::wstring text = WideFromUtf8(choice);
                widest = std::max(widest, TextWidth(dc, text));
                SendMessageW(choices_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            }
        }
        ReleaseDC(choices_, dc);
        RECT box{};
        GetWindowRect(choices_, &box);
        // The width is the widest choice plus a scroll bar and 12 pixels, e.g. 130 + 17 + 12 =
        // 159. For a drop-down list the height of 200 is the room of the opened list, not of the
        // closed box.
        SetWindowPos(choices_, nullptr, 0, 0, widest + GetSystemMetrics(SM_CXVSCROLL) + 12, 200,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        shownChoices_ = choices;
    }
    // Runs on every call, so the shown selection follows the shell's choice even when the list
    // itself was kept.
    SendMessageW(choices_, CB_SETCURSEL, static_cast<WPARAM>(shell_.GraphChoice()), 0);
    // A hidden pane is not invalidated; WM_SIZE invalidates the whole pane when it is laid out
    // again.
    if (IsWindowVisible(window_) != FALSE) {
        InvalidateRect(window_, nullptr, FALSE);
    }
}

void ThroughputGraphPane::Paint(HDC dc, const RECT& client) {
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    {
        const Selected font(dc, font_);
        // The whole client area is filled here because WM_ERASEBKGND erases nothing.
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        SetBkMode(dc, TRANSPARENT);

        RECT box{};
        GetWindowRect(choices_, &box);
        const int comboWidth = box.right - box.left;
        const int comboHeight = box.bottom - box.top;
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        const int textHeight = metrics.tmHeight;

        // The rates beside the choice, each in its line's colour.
        const ThroughputGraphLayout texts = shell_.GraphLayout(2, 2);
        int x = kMargin + comboWidth + kGraphLegendGap;
        // Centres the texts on the closed box of the list, e.g. a box 22 high and text 16 high
        // give a top of 4 + 3 = 7.
        const int textY = kMargin + (comboHeight - textHeight) / 2;
        for (const auto& [text, colour] : {std::pair{texts.receivedText, kReceivedLineColour},
                                           std::pair{texts.sentText, kSentLineColour}}) {
            const std::wstring wide = WideFromUtf8(text);
            SetTextColor(dc, ColourOf(colour));
            TextOutW(dc, x, textY, wide.c_str(), static_cast<int>(wide.size()));
            x += TextWidth(dc, wide) + kGraphLegendGap;
        }

        // The axis column is as wide as the widest axis label plus a gap, and the plot starts
        // right after it.
        const int axisWidth = TextWidth(dc, WideFromUtf8(kGraphWidestAxisLabel)) + kGraphAxisGap;
        // The half text height above and below the plot keeps the top and bottom axis labels,
        // which are centred on their grid lines, inside the pane.
        const RECT plot{axisWidth, kMargin + comboHeight + textHeight / 2 + 2, width - kMargin,
                        height - textHeight / 2 - 2};
        // At least 2 each way, so the shell never gets a zero or negative size when the pane is
        // very small.
        const int plotWidth = std::max<int>(2, plot.right - plot.left);
        const int plotHeight = std::max<int>(2, plot.bottom - plot.top);
        FillRect(dc, &plot, GetSysColorBrush(COLOR_WINDOW));
        FrameRect(dc, &plot, GetSysColorBrush(COLOR_BTNSHADOW));

        // This layout is in plot coordinates, so its marks and points are offset by the plot's
        // top-left corner.
        const ThroughputGraphLayout layout = shell_.GraphLayout(plotWidth, plotHeight);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        const UniqueGdiObject gridPen(CreatePen(PS_DOT, 1, GetSysColor(COLOR_BTNSHADOW)));
        for (const GraphAxisMark& mark : layout.axis) {
            const int y = plot.top + mark.y;
            {
                const Selected pen(dc, gridPen.Get());
                MoveToEx(dc, plot.left, y, nullptr);
                LineTo(dc, plot.right, y);
            }
            const std::wstring wide = WideFromUtf8(mark.text);
            // Right-aligned in the axis column, kGraphAxisLabelInset short of the plot, and
            // centred vertically on its grid line.
            RECT label{0, y - textHeight / 2, axisWidth - kGraphAxisLabelInset,
                       y + textHeight / 2 + 1};
            DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &label,
                      DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        for (const auto& [line, colour] : {std::pair{&layout.received, kReceivedLineColour},
                                           std::pair{&layout.sent, kSentLineColour}}) {
            const UniqueGdiObject linePen(CreatePen(PS_SOLID, 2, ColourOf(colour)));
            const Selected pen(dc, linePen.Get());
            // A line can come in several parts; each becomes its own polyline, so the gaps between
            // parts stay open.
            for (const auto& part : *line) {
                std::vector<POINT> points;
                points.reserve(part.size());
                for (const GraphPoint& point : part) {
                    points.push_back({plot.left + point.x, plot.top + point.y});
                }
                // Polyline draws nothing from a single point, so a lone sample is stretched one
                // pixel to the right to stay visible.
                if (points.size() == 1) {
                    points.push_back({points[0].x + 1, points[0].y});
                }
                Polyline(dc, points.data(), static_cast<int>(points.size()));
            }
        }
    }
}

LRESULT CALLBACK ThroughputGraphPane::Proc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    // PaneOwner gives null for messages that come before the pane is attached; those go straight
    // to the switch.
    auto* pane = PaneOwner<ThroughputGraphPane>(window);
    if (pane != nullptr &&
        HandlePaintMessage(window, message, wParam,
                           [pane](HDC dc, const RECT& client) { pane->Paint(dc, client); })) {
        return message == WM_ERASEBKGND ? 1 : 0;
    }
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the paint covers everything
        case WM_SIZE:
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_COMMAND:
            if (pane != nullptr && LOWORD(wParam) == kChoicesId &&
                HIWORD(wParam) == CBN_SELCHANGE) {
                // CB_ERR (nothing selected) is reported as choice 0.
                const auto choice = SendMessageW(pane->choices_, CB_GETCURSEL, 0, 0);
                pane->shell_.GraphChoiceMade(choice == CB_ERR ? 0 : static_cast<int>(choice));
            }
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace konnexa
