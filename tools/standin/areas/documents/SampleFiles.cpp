/*
 * Builds PDF, Word and Excel files in memory, byte by byte, without an office or compression
 * library. The PDF builder writes its numbered objects in order, notes where each begins and ends
 * with a table of those positions. The two office builders compose XML parts as strings and hand
 * them to zipStored, which packs them with checksums and a central directory. Text from the caller
 * passes through an escaping step for its format before it enters a file. Nothing is read from
 * disk, and the same arguments give the same bytes.
 */
#include "SampleFiles.h"

#include <QtEndian>

namespace kivo::standin {

namespace {

// Escapes the angle brackets, the ampersand and the double quote, enough for element text and for
// the double-quoted sheet name attribute. UTF-8 matches the encoding declared in xmlHead.
QByteArray xmlEscaped(const QString &s)
{
    return s.toHtmlEscaped().toUtf8();
}

// PDF text in a literal string of the standard Latin encoding: parentheses and backslashes escaped,
// accented letters as octal codes.
QByteArray pdfText(const QString &s)
{
    QByteArray out;
    for (const QChar c : s) {
        // The octal branch covers 160 to 255, which is 240 to 377 in octal, so it yields three
        // digits each time: "é" is 233 and becomes \351. With fewer digits, a digit following in
        // the text could be read as part of the code. Characters outside the handled ranges become
        // a question mark.
        const ushort u = c.unicode();
        if (u == '(' || u == ')' || u == '\\')
            out += '\\' + QByteArray(1, char(u));
        else if (u >= 32 && u < 127)
            out += char(u);
        else if (u >= 160 && u < 256)
            out += '\\' + QByteArray::number(u, 8);
        else
            out += '?';
    }
    return out;
}

// The CRC-32 that ZIP uses, in its reflected form, one table lookup per byte. Empty input gives 0;
// the text "123456789" gives 0xCBF43926, a handy check after a change.
quint32 crc32(const QByteArray &data)
{
    static quint32 table[256];
    static bool ready = false;
    // The table is computed on the first call and reused; entry i is the remainder of the single
    // byte i after eight shifts.
    if (!ready) {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    // Starting from all ones and inverting at the end are both part of the definition; without
    // either, readers would report a damaged entry.
    quint32 crc = 0xFFFFFFFFu;
    for (const char b : data)
        crc = table[(crc ^ quint8(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// ZIP fields are little-endian whatever the host's byte order: 0x0800 is written as 00 08.
void le16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// 0x04034b50 is written as 50 4B 03 04, the "PK" signature at the start of an entry.
void le32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// A ZIP archive of stored (uncompressed) entries, which every office suite reads.
QByteArray zipStored(const std::vector<std::pair<QByteArray, QByteArray>> &entries)
{
    // The central directory must follow the entries, yet it repeats their data, so it is gathered
    // in a second buffer during the same loop. Name lengths and the entry count have to fit 16
    // bits, sizes and offsets 32 bits.
    QByteArray out, central;
    for (const auto &[name, data] : entries) {
        // Taken before the header is written, because the directory has to point at the header and
        // not at the data.
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(data);
        le32(out, 0x04034b50);
        le16(out, 20); // version needed
        le16(out, 0x0800); // UTF-8 names
        le16(out, 0); // stored
        le16(out, 0); // time
        le16(out, 0x21); // date: 1980-01-01
        le32(out, crc);
        // Compressed and uncompressed size, equal because the data is stored as it is.
        le32(out, quint32(data.size()));
        le32(out, quint32(data.size()));
        le16(out, quint16(name.size()));
        // Length of the extra field; with none, the name and data follow directly.
        le16(out, 0);
        out += name;
        out += data;

        // The directory record repeats flags, time, checksum and sizes of the local header. A
        // change to one must be made in the other, or readers may reject the archive.
        le32(central, 0x02014b50);
        // Version made by, then version needed.
        le16(central, 20);
        le16(central, 20);
        le16(central, 0x0800);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0x21);
        le32(central, crc);
        le32(central, quint32(data.size()));
        le32(central, quint32(data.size()));
        le16(central, quint16(name.size()));
        le16(central, 0); // extra
        le16(central, 0); // comment
        le16(central, 0); // disk
        le16(central, 0); // internal attributes
        le32(central, 0); // external attributes
        le32(central, offset);
        central += name;
    }
    // Must be read before the directory is appended, since the closing record stores where it
    // starts.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    // End record, which readers look for first. Disk numbers are 0, and the entry count appears
    // twice: for this disk and for the whole archive.
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, quint16(entries.size()));
    le16(out, quint16(entries.size()));
    le32(out, quint32(central.size()));
    le32(out, centralOffset);
    // Length of the archive comment; nothing may follow it here.
    le16(out, 0);
    return out;
}

// Set up at run time as a namespace-scope object, so the Word and Excel builders must not be
// called while another file's globals are being initialized.
const QByteArray xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Turns a zero-based index into spreadsheet letters: 0 is A, 25 is Z, 26 is AA.
QByteArray columnName(int index)
{
    QByteArray name;
    // Letters have no zero digit, hence the shift by one. For 26, index becomes 27: 26 % 26 gives
    // A, 26 / 26 leaves 1, 0 % 26 gives A again, and 0 ends the loop.
    for (++index; index > 0; index = (index - 1) / 26)
        name.prepend(char('A' + (index - 1) % 26));
    return name;
}

} // namespace

// One A4 page without wrapping: a long line runs off the right edge, and lines beyond the bottom
// are not moved to a second page.
QByteArray pdfDocument(const QString &title, const QStringList &lines)
{
    // Td moves relative to the start of the current line. The title sits at height 780, the first
    // line at 750 and each following one 16 points lower, so the 47th is at 14, the last above the
    // bottom edge.
    QByteArray content = "BT\n/F1 18 Tf\n56 780 Td\n(" + pdfText(title) + ") Tj\n/F1 11 Tf\n0 -30 Td\n";
    for (const QString &line : lines)
        content += "(" + pdfText(line) + ") Tj\n0 -16 Td\n";
    content += "ET\n";

    // An object's number is its position plus one, and references such as "5 0 R" are written out
    // by hand. Inserting or reordering an object means renumbering them and the trailer. The
    // stream length counts content alone, without the keywords around it.
    const QList<QByteArray> objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Title (" + pdfText(title) + ") /Producer (KIVO BOT) >>",
    };
    // The comment with four bytes above 127 marks the file as binary for programs that would
    // otherwise treat it as text.
    QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Recorded before the object is appended, as the table needs the position of its first
        // byte.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // One entry more than there are objects, because entry 0 is the fixed head of the free list.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry has to be exactly 20 bytes: ten padded digits and ten more characters, including
    // the space before the line break.
    for (const qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 6 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// The smallest package used here: content types, the root relationship and the document. Part
// names appear in several strings and must agree with the names passed to zipStored.
QByteArray wordDocument(const QString &title, const QStringList &paragraphs)
{
    const QByteArray types = xmlHead
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/word/document.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
          "</Types>";
    const QByteArray rels = xmlHead
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"word/document.xml\"/></Relationships>";
    // Sizes are in half points, so 32 is 16 points.
    QByteArray body = "<w:p><w:r><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr><w:t>" + xmlEscaped(title) + "</w:t></w:r></w:p>";
    // Without the preserve attribute, spaces at either end of a paragraph could be dropped. An
    // empty string gives an empty paragraph.
    for (const QString &p : paragraphs)
        body += "<w:p><w:r><w:t xml:space=\"preserve\">" + xmlEscaped(p) + "</w:t></w:r></w:p>";
    const QByteArray document = xmlHead
        + "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + body
        + "</w:body></w:document>";
    return zipStored({ { "[Content_Types].xml", types }, { "_rels/.rels", rels }, { "word/document.xml", document } });
}

// A workbook with one sheet. The chain runs from the root relationship to the workbook, then
// through rId1 to the sheet; a broken link leaves the sheet unreachable. Excel's own limits on
// sheet names are left to the caller.
QByteArray excelWorkbook(const QString &sheet, const std::vector<QStringList> &rows)
{
    const QByteArray types = xmlHead
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
          "</Types>";
    const QByteArray rels = xmlHead
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray workbook = xmlHead
        + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<sheets><sheet name=\"" + xmlEscaped(sheet) + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray workbookRels = xmlHead
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
          "Target=\"worksheets/sheet1.xml\"/></Relationships>";
    QByteArray data;
    // Row references count from 1, so the first cell is A1.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QByteArray rowNumber = QByteArray::number(qulonglong(r + 1));
        data += "<row r=\"" + rowNumber + "\">";
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString &cell = rows[r][c];
            const QByteArray ref = columnName(c) + rowNumber;
            bool number = false;
            cell.toDouble(&number);
            if (number && r > 0)
                data += "<c r=\"" + ref + "\"><v>" + cell.toUtf8() + "</v></c>";
            else
                data += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + xmlEscaped(cell) + "</t></is></c>";
        }
        data += "</row>";
    }
    const QByteArray worksheet = xmlHead
        + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + data
        + "</sheetData></worksheet>";
    return zipStored({ { "[Content_Types].xml", types }, { "_rels/.rels", rels }, { "xl/workbook.xml", workbook },
        { "xl/_rels/workbook.xml.rels", workbookRels }, { "xl/worksheets/sheet1.xml", worksheet } });
}

} // namespace kivo::standin
