/*
 * Builds each page as one string that grows from top to bottom: document start and heading, table
 * start, one row per entry, then the closing tags. The small helpers at the top hold the shared
 * markup, and the page functions choose the entries and format the values. The row helpers insert
 * their text as it comes, so text read from a file has to pass through esc before it reaches them.
 * Nothing is kept between calls, and the header records are only read; each pointer is used
 * without a test, so it must not be null.
 */
#include "import/headers/header_pages.h"

#include "foundation/path_helpers.h"
#include "import/headers/analyze_header.h"
#include "import/headers/dicom_header.h"
#include "import/headers/ima_ge_headers.h"
#include "import/headers/philips_par.h"

#include <cmath>

namespace {

// Both row starts also open the first cell, so the label must follow directly and the row helper
// must close that cell. The light row colours rely on the black font set by tableStart.
const char kRowStart[] = "<tr bgcolor=#a0a0f0><td>";
const char kHotRowStart[] = "<tr bgcolor=#f0a0a0><td>";

// Turns characters such as < and & into entities, so a text like "A<B" shows as written and opens
// no tag. Apply it once per value: a second pass would escape the ampersands of the first and show
// the entities themselves.
QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

QString g(double v)
{
    return QString::number(v, 'g', 6);
}

// Puts title and generator in unescaped, so pass literals. The body and a white font are left open
// for the heading; tableStart(true) ends that font.
QString pageStart(const char* title, const char* generator)
{
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<html>\n <head>\n") +
           QStringLiteral("  <title>%1</title>\n").arg(QLatin1String(title)) +
           QStringLiteral("  <meta name=\"generator\" content=\"%1\">\n").arg(QLatin1String(generator)) +
           QStringLiteral(" </head>\n <body bgcolor=#000000>\n  <font face=\"Helvetica, Arial\" color=#ffffff>\n");
}

// With true, the white font from pageStart ends first, so the black table font follows it instead
// of nesting in it. The table itself is left open for the rows and pageEnd.
QString tableStart(bool closeWhiteFont)
{
    return QStringLiteral("  <hr />\n") + (closeWhiteFont ? QStringLiteral("  </font>\n") : QString()) +
           QStringLiteral("  <font face=\"Helvetica, Arial\" color=#000000>\n<table>\n");
}

// The table end goes before the font end because tableStart opens them the other way round. Both
// come from the caller, which lets the pages differ in indentation.
QString pageEnd(const char* tableEnd, const char* fontEnd)
{
    return QLatin1String(tableEnd) + QLatin1String(fontEnd) + QStringLiteral(" </body>\n</html>\n");
}

// Label, bold value and source in parentheses.
QString row3(const char* label, const QString& value, const QString& source)
{
    // Neither value nor source is escaped here. Numbers formatted by QString need no escaping, but
    // text from a file must have been through esc.
    return QLatin1String(kRowStart) + QLatin1String(label) + QStringLiteral("</td><td><b>") + value +
           QStringLiteral("</b></td><td>(") + source + QStringLiteral(")</td></tr>\n");
}

// Serves the Philips page, whose entries are found by text labels and so have no tag or byte
// position to show. The value must already be escaped, as for row3.
QString row2(const char* label, const QString& value)
{
    return QLatin1String(kRowStart) + QLatin1String(label) + QStringLiteral("</td><td><b>") + value +
           QStringLiteral("</b></td></tr>\n");
}

// ANALYZE rows: bold field name with a colon, then the value.
QString fieldRow(const QString& name, const QString& value, bool hot = false)
{
    // A hot row differs only in its background colour. Name and value go in unescaped here too.
    return QLatin1String(hot ? kHotRowStart : kRowStart) + QStringLiteral("<b>") + name + QStringLiteral(":</b></td><td>") +
           value + QStringLiteral("</td></tr>\n");
}

// File names may contain characters such as & that mean something in HTML, so the shortened name
// is escaped as well.
QString name(const QString& fileName)
{
    return esc(getFileNameFromFullFileName(fileName));
}

}  // namespace

// The file is not opened here: fileName only supplies the heading, and h must already be filled.
// The last column shows the DICOM tag as group and element, or "Siemens" for entries that are
// given no tag.
QString makeDicomHeaderHTML(const QString& fileName, const dcmhdr* h)
{
    QString p = pageStart("Dicom Header", "Cerebrix ZN");
    // Here 1 means little endian and any other value shows as big endian. The IMA and GE pages
    // test the other way: 2 means big endian and the rest shows as little.
    p += QStringLiteral("  <h2>DICOM header: ") + name(fileName) + QStringLiteral("</h2>\n<h3>Byte order: ") +
         (h->DataByteOrder == 1 ? QStringLiteral("Little Endian") : QStringLiteral("Big Endian")) +
         QStringLiteral("</h3>\n<h3>Selected keys:</h3>\n");
    p += tableStart(true);
    // Generic, so that fields of different types can share it. Escaping comes last, on the text
    // that dicomFieldText has extracted.
    auto text = [](const auto& field) { return esc(dicomFieldText(field)); };
    p += row3("ImageType", text(h->ImageType), "0008,0008");
    p += row3("Modality", text(h->Modality), "0008,0060");
    p += row3("Manufacturer", text(h->Manufacturer), "0008,0070");
    p += row3("ManufacturersModelName", text(h->ManufacturersModelName), "0008,1090");
    p += row3("MagneticFieldStrength", text(h->MagneticFieldStrength), "0018,0087");
    p += row3("InstitutionName", text(h->InstitutionName), "0008,0080");
    p += row3("StudyDescription", text(h->StudyDescription), "0008,1030");
    p += row3("SeriesDescription", text(h->SeriesDescription), "0008,103e");
    p += row3("PatientsName", text(h->PatientsName), "0010,0010");
    p += row3("Rows", QString::number(h->Rows), "0028,0010");
    p += row3("Columns", QString::number(h->Columns), "0028,0011");
    // Rebuilds the DICOM form of two values parted by a backslash, row spacing first: 0.5 and 0.75
    // give "0.500000\0.750000".
    p += row3("PixelSpacing", QString::asprintf("%f\\%f", double(h->RowSpacing), double(h->ColumnSpacing)),
              "0028,0030");
    p += row3("SliceThickness", QString::asprintf("%6.3f", double(h->SliceThickness)), "0018,0050");
    p += row3("SpacingBetweenSlices", QString::asprintf("%6.3f", double(h->SpacingBetweenSlices)), "0018,0088");
    p += row3("BitsAllocated", QString::number(h->BitsAllocated), "0028,0100");
    p += row3("RepetitionTime", text(h->RepetitionTime), "0018,0080");
    p += row3("SeriesNumber", QString::number(h->SeriesNumber), "0020,0011");
    p += row3("AcquisitionNumber", QString::number(h->AcquisitionNumber), "0020,0012");
    p += row3("InstanceNumber", QString::number(h->InstanceNumber), "0020,0013");
    p += row3("PatientPosition", text(h->PatientPosition), "0018,5100");
    p += row3("ImagePositionPatient", text(h->ImagePositionPatient), "0020,0032");
    p += row3("ImageOrientationPatient", text(h->ImageOrientationPatient), "0020,0037");
    // The text rows above appear even when their value is empty; this one is left out.
    if (!dicomFieldText(h->NrOfTemporalPositions).isEmpty())
        p += row3("NrOfTemporalPositions", text(h->NrOfTemporalPositions), "0020,0105");
    if (h->SliceAcquisitionOrder > 0) {
        // The stored order counts from 1, so 3 picks orders[2], "Interleaved". The list must stay
        // in step with the limit of 3 in the test below.
        const char* const orders[] = {"Ascending", "Descending", "Interleaved"};
        const int o = h->SliceAcquisitionOrder;
        // A number above 3 keeps the row but leaves its value empty, which avoids reading past the
        // end of the array.
        p += row3("SliceAcquisitionOrder", o <= 3 ? QLatin1String(orders[o - 1]) : QString(), "Siemens");
    }
    // TR and TE are separate from the RepetitionTime text above and appear only when positive.
    if (h->TR > 0)
        p += row3("TR", QString::number(h->TR), "Siemens");
    if (h->TE > 0)
        p += row3("TE", QString::number(h->TE), "Siemens");
    return p + pageEnd(" </table>\n", " </font>\n");
}

// The byte order name is ignored, because the reader has stored the order in the record. The last
// column repeats the byte positions of imaoffset as text, so a changed position has to be changed
// here too.
QString makeSiemensIMAHeaderHTML(const QString& fileName, const QString& /*byteOrderName*/, const imahdr* h)
{
    QString p = pageStart("Siemens IMA Header", "Cerebrix ZN");
    p += QStringLiteral("  <h2>SIEMENS IMA header: ") + name(fileName) + QStringLiteral("</h2>\n<h3>Byte order: ") +
         (h->ByteOrder == 2 ? QStringLiteral("Big Endian") : QStringLiteral("Little Endian")) +
         QStringLiteral("</h3>\n<h3>Selected header entries:</h3>\n");
    p += tableStart(true);
    p += row3("FoV Y", g(h->FoVY), "3744");
    p += row3("FoV X", g(h->FoVX), "3752");
    p += row3("Rows", QString::number(h->Rows), "4994");
    p += row3("Columns", QString::number(h->Columns), "4996");
    p += row3("PixelSizeY", g(h->PixelSizeY), "5000");
    p += row3("PixelSizeX", g(h->PixelSizeX), "5008");
    p += row3("SliceThickness", g(h->SliceThickness), "1544");
    // Position 4136 holds a factor, and the reader has already multiplied it by the slice
    // thickness: factor 0.2 with thickness 5 shows 1. Values outside 0 up to but not including 10
    // drop the row, and so does NaN, which fails both comparisons.
    if (h->GapThickness >= 0.0f && h->GapThickness < 10.0f)
        p += row3("GapThickness", g(h->GapThickness), "4136");
    p += row3("CenterX", g(h->CenterX), "3768");
    p += row3("CenterY", g(h->CenterY), "3776");
    p += row3("CenterZ", g(h->CenterZ), "3784");
    p += row3("NormalX", g(h->NormalX), "3792");
    p += row3("NormalY", g(h->NormalY), "3800");
    p += row3("NormalZ", g(h->NormalZ), "3808");
    p += row3("RowVectorX", g(h->RowVectorX), "3832");
    p += row3("RowVectorY", g(h->RowVectorY), "3840");
    p += row3("RowVectorZ", g(h->RowVectorZ), "3848");
    p += row3("ColumnVectorX", g(h->ColumnVectorX), "3856");
    p += row3("ColumnVectorY", g(h->ColumnVectorY), "3864");
    p += row3("ColumnVectorZ", g(h->ColumnVectorZ), "3872");
    p += row3("FieldStrength", g(h->FieldStrength), "2560");
    return p + pageEnd("</table>\n", "  </font>\n");
}

// The last column gives offsets from the start of the image header, except for the first row,
// where 148 is a position in the file. With a table offset of 3000, Rows therefore lies at byte
// 3032.
QString makeGEHeaderHTML(const QString& fileName, const QString& /*byteOrderName*/, const gehdr* h)
{
    QString p = pageStart("GE Header", "Cerebrix ZN");
    p += QStringLiteral("  <h2>GE header: ") + name(fileName) + QStringLiteral("</h2>\n<h3>Byte order: ") +
         (h->ByteOrder == 2 ? QStringLiteral("Big Endian") : QStringLiteral("Little Endian")) +
         QStringLiteral("</h3>\n<h3>Selected header entries:</h3>\n");
    p += tableStart(true);
    p += row3("Image table offset", QString::number(h->ImageHeaderOffset), "148");
    p += row3("FoV Y", g(h->FoVY), "38");
    p += row3("FoV X", g(h->FoVX), "34");
    p += row3("Rows", QString::number(h->Rows), "32");
    p += row3("Columns", QString::number(h->Columns), "30");
    p += row3("PixelSizeY", g(h->PixelSizeY), "54");
    p += row3("PixelSizeX", g(h->PixelSizeX), "50");
    p += row3("SliceThickness", g(h->SliceThickness), "26");
    p += row3("GapThickness", g(h->GapThickness), "116");
    // The length is passed explicitly, as 1 or 0, so a zero byte gives an empty value and not a
    // string holding a null character.
    p += row3("RAS", esc(QString::fromLatin1(h->RAS.data(), h->RAS[0] ? 1 : 0)), "124");
    p += row3("ImageLocation", g(h->ImageLocation), "126");
    p += row3("ImageCenterR", g(h->ImageCenterR), "130");
    p += row3("ImageCenterA", g(h->ImageCenterA), "134");
    p += row3("ImageCenterS", g(h->ImageCenterS), "138");
    p += row3("ImageNormalR", g(h->ImageNormalR), "142");
    p += row3("ImageNormalA", g(h->ImageNormalA), "146");
    p += row3("ImageNormalS", g(h->ImageNormalS), "150");
    p += row3("TopLeftHandCornerR", g(h->TopLeftHandCornerR), "154");
    p += row3("TopLeftHandCornerA", g(h->TopLeftHandCornerA), "158");
    p += row3("TopLeftHandCornerS", g(h->TopLeftHandCornerS), "162");
    p += row3("TopRightHandCornerR", g(h->TopRightHandCornerR), "166");
    p += row3("TopRightHandCornerA", g(h->TopRightHandCornerA), "170");
    p += row3("TopRightHandCornerS", g(h->TopRightHandCornerS), "174");
    p += row3("BottomRightHandCornerR", g(h->BottomRightHandCornerR), "178");
    p += row3("BottomRightHandCornerA", g(h->BottomRightHandCornerA), "182");
    p += row3("BottomRightHandCornerS", g(h->BottomRightHandCornerS), "186");
    return p + pageEnd("</table>\n", " </font>\n");
}

// No byte order is shown, since a PAR file is text. Entries missing from the file show whatever
// default the record holds.
QString makePhilipsHeaderHTML(const QString& fileName, const philipshdr* h)
{
    QString p = pageStart("PHILIPS PAR Header", "Cerebrix ZN");
    p += QStringLiteral("  <h2>PHILIPS PAR header: ") + name(fileName) +
         QStringLiteral("</h2>\n<h3>Selected header entries:</h3>\n");
    p += tableStart(true);
    auto text = [](const auto& field) { return esc(dicomFieldText(field)); };
    p += row2("Patient name", text(h->PatientName));
    p += row2("Examination name", text(h->ExaminationName));
    p += row2("Protocol name", text(h->ProtocolName));
    p += row2("Examination date/time", text(h->ExaminationDateTime));
    p += row2("Acquisition nr", QString::number(h->AcquisitionNr));
    p += row2("Scan duration [sec]", g(h->ScanDuration));
    // Shows -1 when the PAR text had no repetition time line, and 0 when that line held no usable
    // number.
    p += row2("Repetition time [ms]", QString::number(h->TR));
    p += row2("FOV (ap,fh,rl)", text(h->FOVText));
    // Y counts the rows and X the columns: a resolution of X 128 and Y 96 shows 96 rows and 128
    // columns.
    p += row2("Rows", QString::number(h->ReconResolutionY));
    p += row2("Columns", QString::number(h->ReconResolutionX));
    p += row2("PixelSizeX", g(h->PixelSpacingX));
    p += row2("PixelSizeY", g(h->PixelSpacingY));
    p += row2("SliceThickness", g(h->SliceThickness));
    p += row2("GapThickness", g(h->SliceGap));
    p += row2("BitsAllocated", QString::number(h->ImagePixelSize));
    p += row2("Angulation (ap,fh,rl) [degr]", text(h->AngulationMidslice));
    p += row2("Off Centre (ap,fh,rl) [mm]", text(h->OffCentreMidslice));
    // The same codes as in philipsRecLayout: 1 transversal, 2 sagittal, 3 coronal. Any other
    // number leaves the value empty.
    const int o = h->SliceOrientation;
    p += row2("Slice orientation",
              o == 1 ? QStringLiteral("TRA") : o == 2 ? QStringLiteral("SAG") : o == 3 ? QStringLiteral("COR") : QString());
    return p + pageEnd("</table>\n", " </font>\n");
}

// This page shows the byte order name passed by the caller, escaped like other text. The rows
// follow the three parts of the record in order, one table for each.
QString makeAnalyzeHeaderHTML(const QString& fileName, const QString& byteOrderName, const dsr* h)
{
    QString p = pageStart("Analyze Header", "Cerebrix");
    p += QStringLiteral("  <h2>Analyze header: ") + name(fileName) + QStringLiteral("</h2>\n<h3>Byte order: ") +
         esc(byteOrderName) + QStringLiteral("</h3>\n");
    p += tableStart(false);
    auto text = [](const auto& field) { return esc(analyzeFieldText(field)); };
    // Taking qint64 makes an integer field of any width print as a number, so a one-byte 2 shows
    // as "2" and not as a character.
    auto num = [](qint64 v) { return QString::number(v); };
    auto f4 = [](float v) { return QString::asprintf("%6.4f", double(v)); };
    // Ends one table and starts the next inside the same font, so column widths are worked out per
    // table. pageEnd closes the last one.
    const QString nextTable = QStringLiteral("</table>\n<table>\n");

    const header_key& hk = h->hk;
    p += fieldRow("sizeof_hdr", num(hk.sizeof_hdr));
    p += fieldRow("data_type", text(hk.data_type));
    p += fieldRow("db_name", text(hk.db_name));
    p += fieldRow("extents", num(hk.extents));
    p += fieldRow("session_error", num(hk.session_error));
    // A zero byte would put a null character into the page, so it shows as an empty value.
    p += fieldRow("regular", hk.regular ? esc(QString(QChar::fromLatin1(hk.regular))) : QString());
    p += nextTable;

    const image_dimension& d = h->dime;
    // Elements 1 to 3 are highlighted because in the Analyze format they hold the image size along
    // x, y and z; the same elements of pixdim below hold the voxel sizes.
    for (int i = 0; i < 8; ++i)
        p += fieldRow(QStringLiteral("dim[%1]").arg(i), num(d.dim[size_t(i)]), i >= 1 && i <= 3);
    p += fieldRow("vox_units", text(d.vox_units));
    p += fieldRow("cal_units", text(d.cal_units));
    p += fieldRow("unused1", num(d.unused1));
    p += fieldRow("datatype", esc(getAnalyzeDataTypeString(d.datatype)), true);
    p += fieldRow("bitpix", num(d.bitpix), true);
    for (int i = 0; i < 8; ++i)
        p += fieldRow(QStringLiteral("pixdim[%1]").arg(i), f4(d.pixdim[size_t(i)]), i >= 1 && i <= 3);
    p += fieldRow("vox_offset", f4(d.vox_offset));
    p += fieldRow("funused1", f4(d.funused1));
    p += fieldRow("funused2", f4(d.funused2));
    p += fieldRow("funused3", f4(d.funused3));
    p += fieldRow("cal_max", f4(d.cal_max));
    p += fieldRow("cal_min", f4(d.cal_min));
    // Whole numbers stored as floats; a value past the integer range is shown as it is.
    auto whole = [&](float v) {
        // The range is tested before the cast because converting NaN or a float beyond qint64 is
        // undefined; 9.0e18 lies just under the limit of about 9.22e18. So 1.0 shows as "1", 0.7
        // is cut to "0", and 1e20 shows as "1e+20".
        return std::isfinite(v) && std::fabs(v) < 9.0e18f ? num(qint64(v)) : QString::number(double(v));
    };
    p += fieldRow("compressed", whole(d.compressed));
    p += fieldRow("verified", whole(d.verified));
    p += fieldRow("glmax", num(d.glmax));
    p += fieldRow("glmin", num(d.glmin));
    p += nextTable;

    const data_history& hi = h->hist;
    p += fieldRow("descrip", text(hi.descrip), true);
    p += fieldRow("aux_file", text(hi.aux_file));
    p += fieldRow("orient", num(hi.orient));
    p += fieldRow("originator", text(hi.originator));
    // The angle brackets belong to the page and are written as entities, so an empty field shows
    // as a bare pair of brackets.
    p += fieldRow("generated", QStringLiteral("&lt;") + text(hi.generated) + QStringLiteral("&gt;"));
    p += fieldRow("scannum", text(hi.scannum));
    p += fieldRow("patient_id", text(hi.patient_id));
    p += fieldRow("exp_date", text(hi.exp_date));
    p += fieldRow("exp_time", text(hi.exp_time));
    p += fieldRow("hist_un0", text(hi.hist_un0));
    p += fieldRow("views", num(hi.views));
    p += fieldRow("vols_added", num(hi.vols_added));
    p += fieldRow("start_field", num(hi.start_field));
    p += fieldRow("field_skip", num(hi.field_skip));
    p += fieldRow("omax", num(hi.omax));
    p += fieldRow("omin", num(hi.omin));
    p += fieldRow("smax", num(hi.smax));
    p += fieldRow("smin", num(hi.smin));
    return p + pageEnd("</table>\n", "  </font>\n");
}
