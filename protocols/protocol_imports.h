#pragma once

// Protocol imports from other programs' files. Each builds a fresh protocol
// and puts it in place only when the whole file was read; on failure it
// reports why (feedback box) and leaves the protocol, and TR, as they were.
//
//   ProtocolState p;
//   float tr = 2000.0f;
//   if (importPRTFromTDATFile(path, p, tr)) use(p, tr);

#include "protocols/protocol_state.h"

#include <QString>

// TDAT event log: conditions from its table, intervals in milliseconds from
// the first event; `TR` takes its volume duration. protocolFileName is kept.
[[nodiscard]] bool importPRTFromTDATFile(const QString& fileName, ProtocolState& protocol, float& TR);

// What the RTP import needs of the run the protocol belongs to.
struct RtpRunInfo {
    int nrOfVolumes = 0;        // of the data
    int nrOfSkippedVolumes = 0; // functional projects; 0 otherwise
    float TR = 0.0f;            // milliseconds per volume
};

// Real-time protocol file (".rtp"). A file without conditions, or whose
// baseline ("yes") condition is not the first, is refused. protocolFileName is kept.
[[nodiscard]] bool importPRTFromRTPFile(const QString& fileName, ProtocolState& protocol, const RtpRunInfo& run);

// Session file (".exp"): stimulus file and last volume, pair after pair.
// protocolFileName is emptied.
[[nodiscard]] bool importVantrelSessionFile(const QString& fileName, ProtocolState& protocol);

// Condition reference file (".REF"): one condition code per volume; runs of
// equal codes become intervals. protocolFileName is emptied.
[[nodiscard]] bool importREFFile(const QString& fileName, ProtocolState& protocol);

// A document's protocol is imported only through its own import methods,
// which ask before a changed protocol no file holds goes.
class CerebrixZnDoc;
bool importPRTFromTDATFile(const QString& fileName, CerebrixZnDoc& doc, float& TR) = delete;
bool importPRTFromRTPFile(const QString& fileName, CerebrixZnDoc& doc, const RtpRunInfo& run) = delete;
bool importVantrelSessionFile(const QString& fileName, CerebrixZnDoc& doc) = delete;
bool importREFFile(const QString& fileName, CerebrixZnDoc& doc) = delete;
