#pragma once

#include <windows.h>

#include <commctrl.h>

namespace konnexa {

// The format of a 32-bit bitmap of width x height pixels with its rows from the top down.
BITMAPINFO TopDownFormat(int width, int height);

// The pictures of an image list, ready to be drawn over any background: all of them side by
// side in one bitmap with their alpha premultiplied, selected into a memory context of their
// own. Drawing one is a single blend; an image list's own drawing of a picture with alpha makes
// a bitmap for every picture it draws in some window systems, which costs a list as much as its
// texts. Pictures without alpha are left to the image list: the strip stays empty.
class RowPictures {
public:
    RowPictures() = default;
    explicit RowPictures(HIMAGELIST images);
    ~RowPictures();

    RowPictures(const RowPictures&) = delete;
    RowPictures& operator=(const RowPictures&) = delete;

    bool Empty() const { return context_ == nullptr; }
    int Size() const { return size_; }
    // Draws picture index with its top left corner at x, y; false for one there is none of.
    bool Draw(HDC target, int index, int x, int y) const;

private:
    HDC context_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    int size_ = 0;
    int count_ = 0;
};

}  // namespace konnexa
