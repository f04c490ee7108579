#pragma once
// Shows a scanner header page as the whole text of the main window's
// information page on black, with the side bar on its information tab.
//
//   showHeaderInfoPage(makeDicomHeaderHTML(file, &hdr));

#include <QString>

void showHeaderInfoPage(const QString& html);
