/*
 * Copies an image list's pictures into one 32-bit strip with premultiplied alpha, selected into a
 * memory context, so each later draw is a single alpha blend. The constructor takes each picture
 * as an icon, reads its colour bitmap as top-down rows, premultiplies every pixel and writes it
 * into that picture's square of the strip. Any failure, or a picture with no alpha at all, leaves
 * the object empty, and Draw then returns false. The destructor puts the context's old bitmap back
 * before deleting the context and the strip.
 */
#include "win32/row_pictures.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace konnexa {

// A negative height makes the rows run from the top down, so a pixel's offset is its row times the
// width plus its column; 32 bits with BI_RGB give one uint32 per pixel, with alpha in the top
// byte.
BITMAPINFO TopDownFormat(int width, int height) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    return format;
}

namespace {

// The colour and alpha of an icon's picture as 32-bit top-down rows; empty where it has none.
std::vector<std::uint32_t> IconPixels(HICON icon, int size) {
    ICONINFO info{};
    if (icon == nullptr || GetIconInfo(icon, &info) == FALSE) {
        return {};
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    BITMAPINFO format = TopDownFormat(size, size);
    HDC screen = GetDC(nullptr);
    // An icon with only a mask has no colour bitmap, so rows stays 0 and the result is empty.
    const int rows = info.hbmColor != nullptr
                         ? GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(size),
                                     pixels.data(), &format, DIB_RGB_COLORS)
                         : 0;
    // GetIconInfo hands the caller its own copies of both bitmaps, so both are deleted whether or
    // not the read worked.
    ReleaseDC(nullptr, screen);
    if (info.hbmColor != nullptr) {
        DeleteObject(info.hbmColor);
    }
    if (info.hbmMask != nullptr) {
        DeleteObject(info.hbmMask);
    }
    // A partial read is returned as empty rather than as a half-filled picture.
    if (rows != size) {
        return {};
    }
    return pixels;
}

// Scales each colour channel by alpha/255, rounded to nearest, as AC_SRC_ALPHA blending expects;
// e.g. 0x80FF4000 has alpha 128, so red 255 becomes 128 and green 64 becomes 32, giving
// 0x80802000.
std::uint32_t Premultiplied(std::uint32_t pixel) {
    const std::uint32_t alpha = pixel >> 24;
    const auto scaled = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
    return (alpha << 24) | (scaled((pixel >> 16) & 0xFF) << 16) |
           (scaled((pixel >> 8) & 0xFF) << 8) | scaled(pixel & 0xFF);
}

}  // namespace

RowPictures::RowPictures(HIMAGELIST images) {
    int width = 0;
    int height = 0;
    // Only square pictures are kept, since Draw uses one size for both width and height.
    if (images == nullptr || ImageList_GetIconSize(images, &width, &height) == FALSE ||
        width <= 0 || width != height) {
        return;
    }
    const int count = ImageList_GetImageCount(images);
    if (count <= 0) {
        return;
    }
    // The strip is all pictures side by side: five 16-pixel pictures make an 80 x 16 bitmap.
    const BITMAPINFO format = TopDownFormat(width * count, height);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ == nullptr) {
        return;
    }
    auto* strip = static_cast<std::uint32_t*>(bits);
    for (int index = 0; index < count; ++index) {
        HICON icon = ImageList_GetIcon(images, index, ILD_NORMAL);
        const std::vector<std::uint32_t> pixels = IconPixels(icon, width);
        if (icon != nullptr) {
            DestroyIcon(icon);
        }
        // A picture without alpha has its shape in a mask, which only the image list draws.
        if (std::none_of(pixels.begin(), pixels.end(),
                         [](std::uint32_t pixel) { return (pixel >> 24) != 0; })) {
            // A picture that could not be read gives an empty vector, for which none_of is true,
            // so it too empties the whole strip.
            DeleteObject(bitmap_);
            bitmap_ = nullptr;
            return;
        }
        for (std::size_t pixel = 0; pixel < pixels.size(); ++pixel) {
            // Pixel p of picture index goes to row p / width and column p % width of that
            // picture's square; with width 16, count 5, index 2 and p 17 that is row 1, column 1,
            // offset 1 * 80 + 32 + 1 = 113.
            const std::size_t row = pixel / static_cast<std::size_t>(width);
            const std::size_t column = pixel % static_cast<std::size_t>(width);
            strip[row * static_cast<std::size_t>(width) * static_cast<std::size_t>(count) +
                  static_cast<std::size_t>(index * width) + column] = Premultiplied(pixels[pixel]);
        }
    }
    GdiFlush();
    context_ = CreateCompatibleDC(nullptr);
    if (context_ == nullptr) {
        DeleteObject(bitmap_);
        bitmap_ = nullptr;
        return;
    }
    // The old bitmap is kept so the destructor can select it back, which leaves bitmap_ unselected
    // when it is deleted.
    oldBitmap_ = SelectObject(context_, bitmap_);
    size_ = width;
    count_ = count;
}

RowPictures::~RowPictures() {
    if (context_ != nullptr) {
        SelectObject(context_, oldBitmap_);
        DeleteDC(context_);
    }
    if (bitmap_ != nullptr) {
        DeleteObject(bitmap_);
    }
}

bool RowPictures::Draw(HDC target, int index, int x, int y) const {
    if (context_ == nullptr || index < 0 || index >= count_) {
        return false;
    }
    // Constant alpha 255 with AC_SRC_ALPHA blends by each pixel's own alpha; the picture starts
    // index * size_ pixels across the strip.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return GdiAlphaBlend(target, x, y, size_, size_, context_, index * size_, 0, size_, size_,
                         blend) != FALSE;
}

}  // namespace konnexa
