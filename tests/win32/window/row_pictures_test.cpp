// The row pictures the list view draws itself: the same pixels as the image list's own drawing
// over any background, and in the window the first cell of every row with its picture and text,
// wholly in its row's colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "monitor/connection_monitor.h"
#include "shell/row_colours.h"
#include "win32/row_pictures.h"
#include "window_test_support.h"

namespace konnexa::testing {
namespace {

constexpr int kSize = 16;

// A 32-bit drawing surface of width x height pixels filled with one colour.
class Surface {
public:
    Surface(int width, int height, COLORREF fill) : width_(width) {
        const BITMAPINFO format = TopDownFormat(width, height);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels_ = static_cast<std::uint32_t*>(bits);
        context_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(context_, bitmap_);
        const RECT all{0, 0, width, height};
        SetBkColor(context_, fill);
        ExtTextOutW(context_, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
        GdiFlush();
    }
    ~Surface() {
        SelectObject(context_, old_);
        DeleteDC(context_);
        DeleteObject(bitmap_);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HDC Context() const { return context_; }
    // The colour channels, alpha left out.
    std::uint32_t Colour(int x, int y) const {
        GdiFlush();
        return pixels_[y * width_ + x] & 0xFFFFFF;
    }

private:
    int width_;
    HBITMAP bitmap_ = nullptr;
    HDC context_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
};

// A 32-bit bitmap, in no drawing context, with the pixels the function gives (alpha in the top
// byte).
template <typename PixelOf>
HBITMAP Bitmap32(int width, int height, PixelOf pixelOf) {
    const BITMAPINFO format = TopDownFormat(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[y * width + x] = pixelOf(x, y);
        }
    }
    GdiFlush();
    return bitmap;
}

// Two pictures with straight alpha: opaque, half and fully transparent parts, in colours.
HIMAGELIST TwoPictures() {
    HBITMAP strip = Bitmap32(2 * kSize, kSize, [](int x, int y) {
        const std::uint32_t alpha = y < 5 ? 255 : y < 10 ? 128 : 0;
        const std::uint32_t colour = x < kSize ? 0x2060C0 : 0xC04010;
        return alpha == 0 ? 0u : (alpha << 24) | colour;
    });
    HIMAGELIST images = ImageList_Create(kSize, kSize, ILC_COLOR32, 2, 0);
    ImageList_Add(images, strip, nullptr);
    DeleteObject(strip);
    return images;
}

bool Close(std::uint32_t one, std::uint32_t other) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((one >> shift) & 0xFF) -
                     static_cast<int>((other >> shift) & 0xFF)) > 2) {
            return false;
        }
    }
    return true;
}

TEST(RowPictures, DrawTheSamePixelsAsTheImageListOverAnyBackground) {
    HIMAGELIST images = TwoPictures();
    ASSERT_NE(images, nullptr);
    const RowPictures pictures(images);
    ASSERT_FALSE(pictures.Empty());
    EXPECT_EQ(pictures.Size(), kSize);
    for (const COLORREF background : {RGB(255, 255, 255), RGB(250, 230, 150), RGB(0, 120, 215)}) {
        for (const int picture : {0, 1}) {
            Surface theirs(kSize, kSize, background);
            Surface ours(kSize, kSize, background);
            ImageList_Draw(images, picture, theirs.Context(), 0, 0, ILD_NORMAL);
            ASSERT_TRUE(pictures.Draw(ours.Context(), picture, 0, 0));
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    ASSERT_TRUE(Close(ours.Colour(x, y), theirs.Colour(x, y)))
                        << "picture " << picture << " at " << x << "," << y << ": " << std::hex
                        << ours.Colour(x, y) << " vs " << theirs.Colour(x, y);
                }
            }
            // The half transparent part shows the background through it.
            EXPECT_NE(ours.Colour(0, 7), ours.Colour(0, 0));
            EXPECT_EQ(ours.Colour(0, 12), theirs.Colour(0, 12));
        }
    }
    // A picture there is none of draws nothing.
    Surface untouched(kSize, kSize, RGB(1, 2, 3));
    EXPECT_FALSE(pictures.Draw(untouched.Context(), 2, 0, 0));
    EXPECT_FALSE(pictures.Draw(untouched.Context(), -1, 0, 0));
    EXPECT_EQ(untouched.Colour(0, 0), 0x010203u);
    ImageList_Destroy(images);

    EXPECT_TRUE(RowPictures(nullptr).Empty());
    // Pictures whose shape is in a mask, not in their alpha, stay with the image list.
    HIMAGELIST masked = ImageList_Create(kSize, kSize, ILC_COLOR24 | ILC_MASK, 1, 0);
    HBITMAP opaque = Bitmap32(kSize, kSize, [](int x, int) { return x < 8 ? 0xC82828u : 0u; });
    ImageList_AddMasked(masked, opaque, RGB(0, 0, 0));
    DeleteObject(opaque);
    ASSERT_EQ(ImageList_GetImageCount(masked), 1);
    EXPECT_TRUE(RowPictures(masked).Empty());
    ImageList_Destroy(masked);
}

// The first cell of each row shows its picture and its text; the whole cell, the picture's
// place too, is in its row's colour, or in the selection's for the selected row.
TEST(RowPicturesInTheWindow, TheFirstCellIsDrawnWhollyInItsRowsColour) {
    WindowHarness harness;
    std::vector<TcpEndpointRow> rows;
    for (std::uint16_t port = 5000; port < 5004; ++port) {
        rows.push_back(Established(static_cast<std::uint8_t>(1 + port % 2), port));
    }
    harness.endpoints->PushTcp(Snapshot(rows));
    harness.endpoints->PushUdp(UdpEndpointSnapshot{});
    harness.Create();
    Parts(*harness.window).Shell().Commands().SetChecked(CommandId::ByName, false);
    std::int64_t now = 1000000;
    Parts(*harness.window).Shell().Monitor().clock = [&now] { return now; };
    SetWindowPos(harness.window->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(harness.window->Handle(), SW_SHOWNOACTIVATE);
    harness.ChoosePage(PageConnections);
    harness.Command(CommandId::Refresh);
    now += 1000;
    rows.push_back(Established(9, 6000));
    harness.endpoints->PushTcp(Snapshot(rows));
    harness.Command(CommandId::Refresh);
    PumpMessages(*harness.window);
    const HWND list = harness.List(ShellList::Connections);
    int fresh = -1;
    int selected = -1;
    for (int item = 0; item < ItemCount(list); ++item) {
        const std::string port = ItemText(list, item, kLocalPortColumn);
        fresh = port == "6000" ? item : fresh;
        selected = port == "5001" ? item : selected;
    }
    ASSERT_GE(fresh, 0);
    ASSERT_GE(selected, 0);
    SelectItem(list, selected);
    SetFocus(list);
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);

    const COLORREF selection = GetSysColor(GetFocus() == list ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    HDC context = GetDC(list);
    for (int item = 0; item < ItemCount(list); ++item) {
        SCOPED_TRACE(item);
        RECT picture{};
        RECT label{};
        ASSERT_TRUE(ListView_GetSubItemRect(list, item, 0, LVIR_ICON, &picture));
        ASSERT_TRUE(ListView_GetSubItemRect(list, item, 0, LVIR_LABEL, &label));
        const COLORREF row = item == selected ? selection
                             : item == fresh
                                 ? RGB(kNewRowColour.red, kNewRowColour.green, kNewRowColour.blue)
                                 : GetPixel(context, label.right - 3, label.top + 2);
        // The picture's corner and the label's end are the row's colour.
        EXPECT_EQ(GetPixel(context, picture.left, picture.top + 1), row);
        EXPECT_EQ(GetPixel(context, label.right - 3, label.top + 2), row);
        // The picture and the text are drawn over it.
        const auto drawnIn = [&](const RECT& place) {
            int other = 0;
            for (int y = place.top + 1; y < place.bottom - 1; ++y) {
                for (int x = place.left + 1; x < place.right - 1; ++x) {
                    other += GetPixel(context, x, y) != row ? 1 : 0;
                }
            }
            return other;
        };
        EXPECT_GT(drawnIn(picture), 20);
        EXPECT_GT(drawnIn(label), 10);
    }
    ReleaseDC(list, context);
    EXPECT_TRUE(harness.errors.empty());
}

}  // namespace
}  // namespace konnexa::testing
