#pragma once
// Value rules of the layout and display options: how a spin-box value
// becomes the document's rows, columns, zoom, first slice and enlarged
// slice. Each writes the document; the caller redraws.
//
//   setLayoutRows(doc, 7);            // cut to the slice count, below 2 gives 1
//   setZoomedSingleSlice(doc, true, 3);

class CerebrixZnDoc;

// Slices that bound rows, columns and the first slice: NrOfSlices for a
// functional project, the image count for every other one.
int layoutSliceCount(const CerebrixZnDoc& doc);

// min(value, n), and 1 when that is below 2.
int clampLayoutCount(int value, int n);
// value clamped to 1..10.
int clampZoomLevel(int value);
// firstSliceValue (counted from 1) - 1, clamped to 0..n-1.
int clampFirstDisplaySlice(int firstSliceValue, int n);

void setLayoutRows(CerebrixZnDoc& doc, int value);
void setLayoutColumns(CerebrixZnDoc& doc, int value);
void setLayoutZoomLevel(CerebrixZnDoc& doc, int value);
void setFirstDisplaySlice(CerebrixZnDoc& doc, int firstSliceValue);
// On: the slice firstSliceValue (from 1) fills the view, the mosaic's rows
// and columns are kept aside. Off: they come back and the first slice is 0.
void setZoomedSingleSlice(CerebrixZnDoc& doc, bool on, int firstSliceValue);
