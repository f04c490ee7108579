#pragma once
// Image pyramids of byte volumes: level 0 is the volume cropped to sizes that
// halve often enough, each further level halves every size by a least-squares
// spline reduction (or pair averaging for nearest neighbour). Every
// one-dimensional pass rounds to grey bytes (0..225). The passes run on the
// worker pool handed in (null: the calling thread); the result is the same for
// every thread count.
//
//   unsigned char* levels[4] = {}; long nxs[4], nys[4], nzs[4];
//   if (pyramid(vmr, 4, levels, nxs, nys, nzs, 256, 256, 256, 1, 2, pool) == 0) { ... }
//   freePyramidLevels(levels, 4);   // also after a failure

#include "registration/bspline.h"

// Fills the sizes of every level; returns levels.
int pyr_getsize(int nx, int ny, int nz, int levels, long* nxs, long* nys, long* nzs);
// Reduce (g, ng) and expand (h, nh) half-filters of a spline degree 1..3; other
// degrees give ng = nh = 1 (pair averaging) and write no taps. g needs room for
// 20 taps, h for 12.
void pyr_filters(float* g, short* ng, float* h, short* nh, short degree);
// Writes (n + 1) / 2 reduced bytes to out.
void lineReduce(const unsigned char* in, long n, unsigned char* out, const float* g, short ng);
// 0 on success, 1 after a warning box. Level volumes are taken with malloc and
// belong to the caller (freePyramidLevels), also after a failure.
int pyramid(const unsigned char* in, int levels, unsigned char** levelVolumes, long* nxs, long* nys, long* nzs,
            int nx, int ny, int nz, int zSqueeze, iDegree interpolation, WorkerPool* pool = nullptr);
// Frees and nulls every level.
void freePyramidLevels(unsigned char** levelVolumes, int levels);
