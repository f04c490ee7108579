// Header information pages: the DICOM page in full, the rows the other pages
// show only under conditions, and the escaping of every value from a file.

#include "import/headers/analyze_header.h"
#include "import/headers/dicom_header.h"
#include "import/headers/header_pages.h"
#include "import/headers/ima_ge_headers.h"
#include "import/headers/philips_par.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fills the header structures by hand, turns them into HTML pages and compares the result with
// text written out here. `set` writes the fixed-width text fields, and `row` builds the
// three-column table row that the DICOM, IMA and GE pages share; the Philips and Analyze rows have
// other shapes and are spelled out in their tests. The first test pins one page completely, while
// the later ones look for the rows, headings and endings they are about.
template <size_t N>
void set(std::array<char, N>& field, const char* text)
{
    // Clearing the whole field first keeps the tail of a longer earlier text from showing behind a
    // shorter one.
    field.fill(0);
    // A text of N or more characters fills the field and leaves no terminating zero.
    std::memcpy(field.data(), text, std::min(std::strlen(text), N));
}

// Nothing is escaped here, so a caller passes the value as the page must show it, such as "Lab
// &amp; Co" for the field "Lab & Co". The three-argument form of arg() fills the places in one
// pass, so a percent sign inside a value is not taken for a place.
QString row(const char* label, const char* value, const char* source)
{
    return QStringLiteral("<tr bgcolor=#a0a0f0><td>%1</td><td><b>%2</b></td><td>(%3)</td></tr>\n")
        .arg(QLatin1String(label), QLatin1String(value), QLatin1String(source));
}

TEST(HeaderPages, DicomPageInFull)
{
    // Fields that stay unset, such as TE and NrOfTemporalPositions, have no row in the expected
    // page.
    dcmhdr h;
    h.DataByteOrder = 1;
    set(h.ImageType, "ORIGINAL\\PRIMARY");
    set(h.Modality, "MR");
    set(h.Manufacturer, "SIEMENS ");
    set(h.ManufacturersModelName, "Trio");
    set(h.MagneticFieldStrength, "3");
    set(h.InstitutionName, "Lab & Co");
    set(h.StudyDescription, "Study");
    set(h.SeriesDescription, "ep2d");
    set(h.PatientsName, "Doe<script>");
    h.Rows = 64;
    h.Columns = 80;
    // Both spacings end in the single PixelSpacing row, joined by a backslash. 0.9375 is exact in
    // binary, so its six decimals do not depend on rounding.
    h.RowSpacing = h.ColumnSpacing = 0.9375f;
    // Expected as " 3.000": three decimals, with a leading blank that belongs to the value.
    h.SliceThickness = 3.0f;
    h.SpacingBetweenSlices = 3.5f;
    h.BitsAllocated = 16;
    set(h.RepetitionTime, "2000");
    h.SeriesNumber = 3;
    h.AcquisitionNumber = 1;
    h.InstanceNumber = 7;
    set(h.PatientPosition, "HFS");
    set(h.ImagePositionPatient, "1\\2\\3");
    set(h.ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    h.SliceAcquisitionOrder = 4;   // shown, with an empty value
    h.TR = 2000;

    // The heading shows only the file name, without its folder and with its angle brackets
    // escaped. The trailing blank of "SIEMENS " is kept.
    const QString expected =
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<html>\n <head>\n"
                       "  <title>Dicom Header</title>\n  <meta name=\"generator\" content=\"Cerebrix ZN\">\n"
                       " </head>\n <body bgcolor=#000000>\n  <font face=\"Helvetica, Arial\" color=#ffffff>\n"
                       "  <h2>DICOM header: run&lt;1&gt;.dcm</h2>\n<h3>Byte order: Little Endian</h3>\n"
                       "<h3>Selected keys:</h3>\n  <hr />\n  </font>\n"
                       "  <font face=\"Helvetica, Arial\" color=#000000>\n<table>\n") +
        row("ImageType", "ORIGINAL\\PRIMARY", "0008,0008") + row("Modality", "MR", "0008,0060") +
        row("Manufacturer", "SIEMENS ", "0008,0070") + row("ManufacturersModelName", "Trio", "0008,1090") +
        row("MagneticFieldStrength", "3", "0018,0087") + row("InstitutionName", "Lab &amp; Co", "0008,0080") +
        row("StudyDescription", "Study", "0008,1030") + row("SeriesDescription", "ep2d", "0008,103e") +
        row("PatientsName", "Doe&lt;script&gt;", "0010,0010") + row("Rows", "64", "0028,0010") +
        row("Columns", "80", "0028,0011") + row("PixelSpacing", "0.937500\\0.937500", "0028,0030") +
        row("SliceThickness", " 3.000", "0018,0050") + row("SpacingBetweenSlices", " 3.500", "0018,0088") +
        row("BitsAllocated", "16", "0028,0100") + row("RepetitionTime", "2000", "0018,0080") +
        row("SeriesNumber", "3", "0020,0011") + row("AcquisitionNumber", "1", "0020,0012") +
        row("InstanceNumber", "7", "0020,0013") + row("PatientPosition", "HFS", "0018,5100") +
        row("ImagePositionPatient", "1\\2\\3", "0020,0032") +
        row("ImageOrientationPatient", "1\\0\\0\\0\\1\\0", "0020,0037") +
        row("SliceAcquisitionOrder", "", "Siemens") + row("TR", "2000", "Siemens") +
        QStringLiteral(" </table>\n </font>\n </body>\n</html>\n");
    // Equality over the whole page also catches an extra row, a changed order or a lost blank,
    // which the contains() checks further down would miss.
    EXPECT_EQ(makeDicomHeaderHTML(QStringLiteral("/data/run<1>.dcm"), &h), expected);

    set(h.NrOfTemporalPositions, "240");
    // The same structure is used again: order 2 now has a text where 4 had none, and TE and the
    // temporal positions gain their rows.
    h.SliceAcquisitionOrder = 2;
    h.TE = 30;
    h.DataByteOrder = 2;
    const QString page = makeDicomHeaderHTML(QStringLiteral("x.dcm"), &h);
    EXPECT_TRUE(page.contains(row("NrOfTemporalPositions", "240", "0020,0105")));
    EXPECT_TRUE(page.contains(row("SliceAcquisitionOrder", "Descending", "Siemens")));
    EXPECT_TRUE(page.contains(row("TE", "30", "Siemens")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h3>Byte order: Big Endian</h3>")));
}

TEST(HeaderPages, ImaAndGeRowsAndByteOrder)
{
    imahdr ima;
    // Contradicts the "LittleEndian" passed below on purpose: the heading must follow the
    // structure's own value, 2 for Big Endian.
    ima.ByteOrder = 2;
    ima.FoVY = 230.0f;
    // At 12.5 the GapThickness row is left out, at 0 it is shown. The limit between the two is not
    // pinned by this test.
    ima.GapThickness = 12.5f;
    ima.RowVectorX = 0.123456789;
    QString page = makeSiemensIMAHeaderHTML(QStringLiteral("/d/a.ima"), QStringLiteral("LittleEndian"), &ima);
    EXPECT_TRUE(page.contains(QStringLiteral("  <title>Siemens IMA Header</title>\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("  <h2>SIEMENS IMA header: a.ima</h2>\n<h3>Byte order: Big Endian</h3>\n"
                                             "<h3>Selected header entries:</h3>\n")));
    EXPECT_TRUE(page.contains(row("FoV Y", "230", "3744")));
    EXPECT_TRUE(page.contains(row("RowVectorX", "0.123457", "3832")));
    EXPECT_FALSE(page.contains(QStringLiteral("GapThickness")));
    // The IMA page indents its closing font tag by two blanks, the GE page by one, so each ending
    // is checked separately.
    EXPECT_TRUE(page.endsWith(QStringLiteral("</table>\n  </font>\n </body>\n</html>\n")));
    ima.GapThickness = 0.0f;
    page = makeSiemensIMAHeaderHTML(QStringLiteral("a.ima"), QString(), &ima);
    EXPECT_TRUE(page.contains(row("GapThickness", "0", "4136")));

    gehdr ge;
    ge.ByteOrder = 1;
    ge.ImageHeaderOffset = 2184;
    // A one-letter field must be escaped like the longer texts.
    ge.RAS = {'<', 0};
    page = makeGEHeaderHTML(QStringLiteral("I.001"), QStringLiteral("BigEndian"), &ge);
    EXPECT_TRUE(page.contains(QStringLiteral("  <h2>GE header: I.001</h2>\n<h3>Byte order: Little Endian</h3>\n")));
    EXPECT_TRUE(page.contains(row("Image table offset", "2184", "148")));
    EXPECT_TRUE(page.contains(row("RAS", "&lt;", "124")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</table>\n </font>\n </body>\n</html>\n")));
}

TEST(HeaderPages, PhilipsRowsHaveTwoColumns)
{
    philipshdr h;
    set(h.PatientName, "Doe & Co");
    // A negative repetition time is printed as it stands, not hidden.
    h.TR = -1;
    h.ScanDuration = 120.5f;
    const QString page = makePhilipsHeaderHTML(QStringLiteral("s.PAR"), &h);
    EXPECT_TRUE(page.contains(QStringLiteral("<tr bgcolor=#a0a0f0><td>Patient name</td><td><b>Doe &amp; Co</b></td></tr>\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td>Repetition time [ms]</td><td><b>-1</b></td></tr>\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td>Scan duration [sec]</td><td><b>120.5</b></td></tr>\n")));
    // Unlike the unset DICOM fields, this unset one keeps its row, with an empty value.
    EXPECT_TRUE(page.contains(QStringLiteral("<td>Slice orientation</td><td><b></b></td></tr>\n")));
    EXPECT_FALSE(page.contains(QStringLiteral("Byte order")));
}

TEST(HeaderPages, AnalyzeFieldsStopAtTheirWidthAndShowGenerated)
{
    dsr h;
    h.hk.sizeof_hdr = 348;
    // The value must end at the field's width, since reading on to the next zero byte would run
    // into whatever follows the field.
    std::memcpy(h.hk.data_type.data(), "ABCDEFGHIJ", 10);   // no zero byte
    set(h.hk.db_name, "brain.hdr");
    h.dime.datatype = 4;
    h.dime.pixdim[1] = 1.5f;
    // Shown as 2 below: the fraction is cut off, not rounded.
    h.dime.compressed = 2.7f;
    set(h.hist.generated, "tool");
    const QString page = makeAnalyzeHeaderHTML(QStringLiteral("brain.hdr"), QStringLiteral("BigEndian"), &h);
    EXPECT_TRUE(page.contains(QStringLiteral("  <meta name=\"generator\" content=\"Cerebrix\">\n")));
    // This page repeats the caller's byte order text, where the DICOM, IMA and GE pages translate
    // a number from the structure.
    EXPECT_TRUE(page.contains(QStringLiteral("  <h2>Analyze header: brain.hdr</h2>\n<h3>Byte order: BigEndian</h3>\n"
                                             "  <hr />\n  <font face")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr bgcolor=#a0a0f0><td><b>data_type:</b></td><td>ABCDEFGHIJ</td></tr>\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr bgcolor=#f0a0a0><td><b>datatype:</b></td><td>signed short</td></tr>\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr bgcolor=#f0a0a0><td><b>pixdim[1]:</b></td><td>1.5000</td></tr>\n")));
    // pixdim[4] was never set and still has its row.
    EXPECT_TRUE(page.contains(QStringLiteral("<tr bgcolor=#a0a0f0><td><b>pixdim[4]:</b></td><td>0.0000</td></tr>\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr bgcolor=#a0a0f0><td><b>compressed:</b></td><td>2</td></tr>\n")));
    // The page puts angle brackets of its own around the value, and they must arrive escaped or a
    // browser would take them for a tag.
    EXPECT_TRUE(page.contains(QStringLiteral("<tr bgcolor=#a0a0f0><td><b>generated:</b></td><td>&lt;tool&gt;</td></tr>\n")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("<tr bgcolor=#a0a0f0><td><b>smin:</b></td><td>0</td></tr>\n"
                                             "</table>\n  </font>\n </body>\n</html>\n")));
}

}  // namespace
