#pragma once
// One threshold step of the shown surface map of a view's current mesh: in
// its q value while it is thresholded by a false discovery rate, else in its
// lower threshold by the step of its statistic. The maps are recoloured and
// redrawn after the step.
//
//   stepSurfaceMapThreshold(maps, true);   // one step up: fewer vertices shown

class SurfaceMapService;

// False when the current mesh shows no map.
bool stepSurfaceMapThreshold(SurfaceMapService& maps, bool increase);
