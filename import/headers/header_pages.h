#pragma once
// The header information pages: one small HTML page per scanner header
// record, shown in the information page of the side bar. Every value read
// from a file is HTML-escaped.
//
//   appendAtEndOfHTMLInfoPage(makeDicomHeaderHTML(name, &hdr));

#include <QString>

struct dcmhdr;
struct imahdr;
struct gehdr;
struct philipshdr;
struct dsr;

QString makeDicomHeaderHTML(const QString& fileName, const dcmhdr* hdr);
QString makeSiemensIMAHeaderHTML(const QString& fileName, const QString& byteOrderName, const imahdr* hdr);
QString makeGEHeaderHTML(const QString& fileName, const QString& byteOrderName, const gehdr* hdr);
QString makePhilipsHeaderHTML(const QString& fileName, const philipshdr* hdr);
QString makeAnalyzeHeaderHTML(const QString& fileName, const QString& byteOrderName, const dsr* hdr);
