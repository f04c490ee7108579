#pragma once
// The kinds of document, told by the type extension that the opener or the
// project creation sets (DocumentCore::TypeExtension): functional project,
// diffusion project, anatomical volume and anatomical slices. Each caller
// keeps its own letter-case rule when comparing.
//
//   if (doc.TypeExtension == DocumentKind::VMR) ...
//   if (doc.TypeExtension.compare(DocumentKind::FMR, Qt::CaseInsensitive) == 0) ...
//   doc.TypeExtension = DocumentKind::DMR;

#include <QString>

namespace DocumentKind {
inline constexpr QLatin1String FMR{".fmr"};   // functional slice project
inline constexpr QLatin1String DMR{".dmr"};   // diffusion slice project
inline constexpr QLatin1String VMR{".vmr"};   // anatomical 3D volume
inline constexpr QLatin1String AMR{".amr"};   // anatomical in-plane slices
} // namespace DocumentKind
