#pragma once

// Identifiers of the Windows program's resources (konnexa.rc). Plain macros, because the
// resource compiler reads this file too.

// The program's icon in 16, 24, 32, 48 and 256 pixels; the first icon, so the desktop shows it.
#define IDI_KONNEXA 1

// The toolbar's pictures side by side (nine, see kToolbarImageCount), 32-bit with alpha, in the
// image sizes 16, 24 and 32 pixels; a window picks the one nearest its scaled size.
#define IDB_TOOLBAR_16 101
#define IDB_TOOLBAR_24 102
#define IDB_TOOLBAR_32 103

// The lists' small pictures side by side (five, see kListImageCount), as the toolbar's.
#define IDB_LIST_16 111
#define IDB_LIST_24 112
#define IDB_LIST_32 113

#ifndef RC_INVOKED
namespace konnexa::win32 {
inline constexpr int kToolbarImageCount = 9;
inline constexpr int kListImageCount = 5;
// The image sizes the strips come in, in pixels.
inline constexpr int kStripImageSizes[] = {16, 24, 32};
}  // namespace konnexa::win32
#endif
