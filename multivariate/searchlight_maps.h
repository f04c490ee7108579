#pragma once
// The document's searchlight maps (mean of squares in a sphere).
//
//   simpleMultivariateSearchlightVMR(doc, map, 2.0f);   // appends "Searchlight Map"
//   if (!simpleMultivariateSearchlightFMR(doc, 2.0f)) return;   // slice maps in place

class CerebrixZnDoc;

// Appends "Searchlight Map" from map mapIndex and shows it alone; nothing
// unless exactly one native-resolution map is shown.
void simpleMultivariateSearchlightVMR(CerebrixZnDoc& doc, int mapIndex, float radius);
// Replaces the current slice maps through replaceSliceMaps, which asks over
// maps no file holds; false with a message when a slice has none, or quietly
// when the user kept the maps.
bool simpleMultivariateSearchlightFMR(CerebrixZnDoc& doc, float radius);
