/*
 * Checks the resources linked into the test program: the image strips' size, bit depth and alpha,
 * the icon's sizes, the version information against the project's version macros and product name,
 * and three entries of the embedded manifest. Every value is read back through the Win32 resource,
 * version and GDI calls from the program's own module.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "win32/resource_ids.h"

namespace konnexa::win32 {
namespace {

// A strip holds imageCount square images of imageSize pixels side by side, so it must be imageSize
// * imageCount wide and imageSize high.
struct StripCase {
    int id;
    int imageSize;
    int imageCount;
};

TEST(Resources, CarryTheImageStripsIn32BitsWithAlpha) {
    const std::vector<StripCase> strips = {
        {IDB_TOOLBAR_16, 16, kToolbarImageCount}, {IDB_TOOLBAR_24, 24, kToolbarImageCount},
        {IDB_TOOLBAR_32, 32, kToolbarImageCount}, {IDB_LIST_16, 16, kListImageCount},
        {IDB_LIST_24, 24, kListImageCount},       {IDB_LIST_32, 32, kListImageCount},
    };
    for (const StripCase& strip : strips) {
        auto* bitmap =
            static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(strip.id),
                                            IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        ASSERT_NE(bitmap, nullptr) << strip.id;
        DIBSECTION section{};
        // GetObjectW returns the number of bytes it wrote, which reaches the full DIBSECTION size
        // only for a DIB section.
        ASSERT_EQ(GetObjectW(bitmap, sizeof(section), &section), static_cast<int>(sizeof(section)));
        EXPECT_EQ(section.dsBm.bmWidth, strip.imageSize * strip.imageCount) << strip.id;
        EXPECT_EQ(section.dsBm.bmHeight, strip.imageSize) << strip.id;
        EXPECT_EQ(section.dsBm.bmBitsPixel, 32) << strip.id;
        // The corners of the pictures are transparent, their middles are not.
        const auto* pixels = static_cast<const BYTE*>(section.dsBm.bmBits);
        const int stride = section.dsBm.bmWidthBytes;
        bool someTransparent = false;
        bool someOpaque = false;
        for (int y = 0; y < section.dsBm.bmHeight; ++y) {
            for (int x = 0; x < section.dsBm.bmWidth; ++x) {
                // Each 32-bit pixel is four bytes with alpha last; rows are bmWidthBytes apart,
                // and since every pixel is visited, row order does not matter.
                const BYTE alpha = pixels[y * stride + x * 4 + 3];
                someTransparent = someTransparent || alpha == 0;
                someOpaque = someOpaque || alpha == 255;
            }
        }
        EXPECT_TRUE(someTransparent) << strip.id;
        EXPECT_TRUE(someOpaque) << strip.id;
        DeleteObject(bitmap);
    }
}

TEST(Resources, CarryTheIconInItsSizes) {
    for (const int size : {16, 24, 32, 48, 256}) {
        auto* icon = static_cast<HICON>(LoadImageW(
            GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_KONNEXA), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        // GetIconInfo creates copies of the colour and mask bitmaps that the caller has to delete,
        // which the two DeleteObject calls do.
        ASSERT_NE(GetIconInfo(icon, &info), FALSE) << size;
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof(colour), &colour);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(Resources, CarryTheProjectVersionAndTheManifest) {
    wchar_t path[MAX_PATH] = {};
    // The version information is read from this program's own file.
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    ASSERT_GT(size, 0U);
    std::vector<BYTE> data(size);
    ASSERT_NE(GetFileVersionInfoW(path, 0, size, data.data()), FALSE);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_NE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length), FALSE);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), KONNEXA_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), KONNEXA_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), KONNEXA_VERSION_PATCH);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), KONNEXA_VERSION_TWEAK);

    wchar_t* name = nullptr;
    ASSERT_NE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040704B0\\ProductName",
                             reinterpret_cast<void**>(&name), &length),
              FALSE);
    EXPECT_STREQ(name, L"Konnexa");

    HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr);
    // The manifest's bytes carry no terminator, so they are viewed with the length that
    // SizeofResource reports.
    const auto* text = static_cast<const char*>(LockResource(LoadResource(nullptr, manifest)));
    const std::string_view manifestText(text, SizeofResource(nullptr, manifest));
    EXPECT_NE(manifestText.find("Microsoft.Windows.Common-Controls"), std::string_view::npos);
    EXPECT_NE(manifestText.find("PerMonitorV2"), std::string_view::npos);
    EXPECT_NE(manifestText.find("asInvoker"), std::string_view::npos);
}

}  // namespace
}  // namespace konnexa::win32
