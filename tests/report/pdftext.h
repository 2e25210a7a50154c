#pragma once
// Reads PDFs back with poppler's command-line tools, which nobody here wrote.
#include <QImage>
#include <QString>

QString PdfText(const QString& pdf, int firstPage = 0, int lastPage = 0); // pdftotext -layout
int PdfPageCount(const QString& pdf);                                    // pdfinfo
QImage PdfPageImage(const QString& pdf, int page, int dpi = 50);         // pdftoppm
