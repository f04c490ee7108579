#pragma once
// The VMR record of an anatomical document without its voxels: head, framing,
// position block, past transformations, voxel size and 16-bit statistics, as
// the document's own save writes them.

#include "document/vmr_file.h"

class CerebrixZnDoc;

VmrFileRecord vmrHeaderRecordOf(const CerebrixZnDoc& doc);
