#pragma once
// Measures over quantisation requests (qParam): the grey-level histogram of a
// volume as a text file, exact or smoothed with a B-spline Parzen window onto
// `levels` bins, and the mutual information (bits) of two volumes, either of
// two 16-bit volumes requantised by histQuant or of two float volumes through
// a Parzen-smoothed joint histogram. 0 on success, 1 after warning boxes.
//
//   q.inImage = vol; q.inType = 0; q.parzenDegree = 3; q.levels = 64;
//   q.histogramFileName = "hist.txt"; histogram(&q);
//
// The histogram file: the heading "index intensity value", then one line per
// bin "index intensity value" (C locale, %e values). It replaces an older file
// only once it is complete.

#include "registration/quantisation.h"

int histogram(qParam* q);
int histEntropy(qParam* q);
int parzenEntropy(qParam* q);
