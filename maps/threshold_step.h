#pragma once

// One threshold step of the shown map of a document: the volume maps of an
// anatomical document (lower thresholds of the first shown map of each
// store, never in q) or the functional map of a slice project (in q while it
// is thresholded by a false discovery rate, else in its lower threshold).
//
//   stepMapThreshold(doc, true);   // one step up: fewer voxels shown

class CerebrixZnDoc;

// Step of the lower threshold by map type: 0.5 (t, z, chi-square, beta),
// 1 (F), 0.25 (percent, component z), 10 (probability), else 0.02.
float thresholdStepForType(int type);

// Next q of a map in FDR mode; false when the step leaves FDR mode.
bool stepFdrQ(float& q, bool increase);

// Steps the document's shown map; false when it shows none.
bool stepMapThreshold(CerebrixZnDoc& doc, bool increase);
