#pragma once

// Reading the protocol a run's header links to, for the averaging set-up
// windows: the header probe of the run's kind (VTC, FMR, or MTC through the
// surface view), then the document's temporary protocol loader.
//
//   RunProtocol run; bool linked = false;
//   if (loadRunProtocol(doc, nullptr, file, AvgDataKind::VTC, run, linked)) use(run.conditions);

#include "protocols/avg_setup.h"

class AveragingSurfaceView;
class CerebrixZnDoc;

// The protocol file named by the run's header ("<none>" when the header
// cannot be read or names none) and the run's TR (0 when unknown).
QString probeRunProtocol(CerebrixZnDoc& doc, AveragingSurfaceView* view, const QString& runFile, AvgDataKind kind,
                         float& TR);
// A protocol name is a link unless it is empty or "<none>".
bool isLinkedProtocol(const QString& protocolFile);

// Probes the run and loads its protocol into the document's temporary
// protocol and `out`. `linked` tells whether the header names a protocol;
// false without a link (no message) or when the protocol cannot be read
// (the loader's message).
bool loadRunProtocol(CerebrixZnDoc& doc, AveragingSurfaceView* view, const QString& runFile, AvgDataKind kind,
                     RunProtocol& out, bool& linked);

// Every run in order; false with a message naming the first run whose
// protocol cannot be read (nothing is changed then).
bool loadRunProtocols(CerebrixZnDoc& doc, AveragingSurfaceView* view, const QStringList& runFiles,
                      const QStringList& ssmFiles, AvgDataKind kind, std::vector<RunProtocol>& out, QString& why);
