#pragma once

// Initial alignment of a functional or diffusion run with an anatomical
// volume from the scanner position records of both: each record's slab
// centre, row, column and slice directions make a frame in the "internal"
// axes ((x, y, z) of the scanner becomes (y, -z, x)); the transformation
// from the run's frame into the volume's frame is M = G H with G the
// inverse anatomical frame and H the functional frame.
//
//   const HeaderAlignment a = computeHeaderAlignment(doc.AnatomicalPosition, doc.FunctionalPosition, 1);
//   doc.createFMR3DMethod = sliceDirectionCode(a.anatomicalFlipped, a.functionalFlipped);

#include "document/anatomical_header.h"
#include "document/position_block.h"
#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/3dmath/c3d_vector.h"

struct HeaderFrame {
    C3dVector centreOriginal;   // (first + last slice centre) / 2, as recorded
    C3dVector centre;           // internal axes (after the coordinate-system negation)
    C3dVector row, column, normal, slices;   // unit vectors, internal axes
    bool flipped = false;       // the slices run against the normal
};

struct HeaderAlignment {
    HeaderFrame anatomical, functional;
    C3dMatrix inverseAnatomicalFrame;   // G = R_A^T T(-m_A)
    C3dMatrix functionalFrame;          // H = T(m_F) R_F
    C3dMatrix functionalToAnatomical;   // M = G H
};

// coordinateSystem 2 negates y and z of both records first.
[[nodiscard]] HeaderAlignment computeHeaderAlignment(const PositionBlock& anatomical, const PositionBlock& functional,
                                                     int coordinateSystem);

// 2 neither flipped, 3 the run's slices, 13 the volume's, 23 both.
[[nodiscard]] int sliceDirectionCode(bool anatomicalFlipped, bool functionalFlipped);

// Product of the volume's past matrix transformations (types 2 and 3, names
// not starting with "IsoVoxel"), the first entry leftmost.
[[nodiscard]] C3dMatrix extraAnatomicalTransformation(const AnatomicalHeader& header);
