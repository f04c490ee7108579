#pragma once
// The kinds of document, told by the type extension that the opener or the
// project creation sets (DocumentCore::TypeExtension): functional project,
// diffusion project, anatomical volume and anatomical slices. One rule tells
// a kind: the extension whatever its letter case.
//
//   if (isDocumentKind(doc.TypeExtension, DocumentKind::VMR)) ...
//   doc.TypeExtension = DocumentKind::DMR;

#include <QString>

namespace DocumentKind {
inline constexpr QLatin1String FMR{".fmr"};   // functional slice project
inline constexpr QLatin1String DMR{".dmr"};   // diffusion slice project
inline constexpr QLatin1String VMR{".vmr"};   // anatomical 3D volume
inline constexpr QLatin1String AMR{".amr"};   // anatomical in-plane slices
} // namespace DocumentKind

inline bool isDocumentKind(const QString& typeExtension, QLatin1String kind)
{
    return typeExtension.compare(kind, Qt::CaseInsensitive) == 0;
}
inline bool isDocumentKind(const QString& typeExtension, const QString& kind)
{
    return typeExtension.compare(kind, Qt::CaseInsensitive) == 0;
}
