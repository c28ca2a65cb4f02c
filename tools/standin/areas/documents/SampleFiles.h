#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace kivo::standin {

// Small but real files for the sample documents, made in code: a one-page PDF, a Word document and
// an Excel workbook (uncompressed ZIP packages), so that what is downloaded opens in an office suite.
QByteArray pdfDocument(const QString &title, const QStringList &lines);
QByteArray wordDocument(const QString &title, const QStringList &paragraphs);
QByteArray excelWorkbook(const QString &sheet, const std::vector<QStringList> &rows);

} // namespace kivo::standin
