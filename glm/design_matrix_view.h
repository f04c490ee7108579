#pragma once
// How the design matrix window shows a design: the grey level and the text of
// a cell, and the row heights its zoom steps through.
//
//   item->setBackground(QColor(g, g, g));   // g = designGreyLevel(x)

#include <QString>

// 127 + trunc(x * 127 + 0.5) in single precision, within 0..255; NaN is 127.
int designGreyLevel(float x);
// The value with four decimals ("1.0000", "-0.2500").
QString designCellText(float x);

// Rows lower than this hide the headers and allow only grey levels.
constexpr int kLabelledRowHeight = 12;
inline bool rowHeightShowsHeaders(int height) { return height >= kLabelledRowHeight; }
// One step out stops at 1; one step in stops at the height the table opened with.
inline int zoomedOutRowHeight(int height) { return height > 1 ? height - 1 : height; }
inline int zoomedInRowHeight(int height, int defaultHeight) { return height < defaultHeight ? height + 1 : height; }
// Three quarters of the default height, rounded half up in single precision.
int openingRowHeight(int defaultHeight);
