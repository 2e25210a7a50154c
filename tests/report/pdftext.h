#pragma once
// Reads PDFs back with poppler's command-line tools, which nobody here wrote.
#include <QImage>
#include <QString>

QString pdfText(const QString& pdf, int firstPage = 0, int lastPage = 0); // pdftotext -layout
int pdfPageCount(const QString& pdf);                                     // pdfinfo
QImage pdfPageImage(const QString& pdf, int page, int dpi = 50);          // pdftoppm
