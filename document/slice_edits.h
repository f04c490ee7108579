#pragma once

// Orientation edits of slice images: mirror, quarter turns and shifts of an
// R x C image (row after row), and the slice order maps of the slice-order
// edits. Used on the 16-bit slice data and on the 32-bit slice images alike.
//
//   SliceImageEdit edit{SliceImageEdit::Kind::Rotate, 90};
//   if (!sliceEditFits(edit, rows, columns)) refuse();
//   transformSliceImage(edit, in, out, rows, columns, std::int16_t(0));

#include <cstdint>
#include <vector>

struct SliceImageEdit {
    enum class Kind { FlipLeftRight, FlipUpDown, Rotate, Shift };
    Kind kind = Kind::FlipLeftRight;
    int amount = 0;           // degrees for Rotate (90, 180, 270); signed pixels for Shift
    bool horizontal = true;   // Shift along the columns (true) or the rows
    bool wrap = false;        // Shift: pixels pushed out come back on the other side
};

// Whether the edit is defined for an image of that size: quarter turns need
// square images, a shift must be smaller than the shifted side.
bool sliceEditFits(const SliceImageEdit& edit, int rows, int columns);

// new(r, c) from old by the edit; vacated pixels of a shift without wrap take `fill`.
template <typename T>
void transformSliceImage(const SliceImageEdit& edit, const T* in, T* out, int rows, int columns, T fill)
{
    const int R = rows, C = columns;
    for (int r = 0; r < R; ++r) {
        for (int c = 0; c < C; ++c) {
            int sr = r, sc = c;
            bool vacated = false;
            switch (edit.kind) {
            case SliceImageEdit::Kind::FlipLeftRight: sc = C - 1 - c; break;
            case SliceImageEdit::Kind::FlipUpDown: sr = R - 1 - r; break;
            case SliceImageEdit::Kind::Rotate:
                if (edit.amount == 180) {
                    sr = R - 1 - r;
                    sc = C - 1 - c;
                } else if (edit.amount == 90) {   // a quarter turn counter-clockwise
                    sr = c;
                    sc = R - 1 - r;
                } else {                          // 270: a quarter turn clockwise
                    sr = C - 1 - c;
                    sc = r;
                }
                break;
            case SliceImageEdit::Kind::Shift: {
                const int n = edit.horizontal ? C : R;
                int& pos = edit.horizontal ? sc : sr;
                pos -= edit.amount;
                if (pos < 0 || pos >= n) {
                    vacated = !edit.wrap;
                    pos = (pos % n + n) % n;
                }
                break;
            }
            }
            out[r * C + c] = vacated ? fill : in[sr * C + sc];
        }
    }
}

// Stored slice (from 0) of each spatial position after reversing n slices.
std::vector<int> reversedSliceOrder(int n);
// Stored slice (from 0) of each spatial position when the slices were stored
// odd ones first (1, 3, 5, ...) and then the even ones.
std::vector<int> uninterleavedSliceOrder(int n);
