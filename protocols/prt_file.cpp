#include "protocols/prt_file.h"

bool readPrtFile(const QString&, PrtProtocol&, QString&) { return false; }
bool parsePrtText(const QByteArray&, PrtProtocol&, QString&) { return false; }
QByteArray prtFileBytes(const PrtProtocol&) { return {}; }
bool writePrtFile(const QString&, const PrtProtocol&, QString&) { return false; }
PrtProtocol prtProtocolFromState(const ProtocolState&) { return {}; }
void applyPrtProtocol(const PrtProtocol&, ProtocolState&) {}
