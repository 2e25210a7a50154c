#pragma once
// Display formats as the evaluation windows write them: number patterns like ",0.00 h" or
// ",0 V;-,0 V" (positive;negative;zero sections, "0" digit, "#" optional digit, "," thousands,
// quoted literals) and date patterns like "dd.mm.yyyy hh:nn".
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

QString formatFloat(const QString& format, double value);
QString formatDateTime(const QString& format, const QDateTime& value);
// A value as a report shows it: with the format when one is given, else numbers in general
// notation with the process's decimal separator, dates in the operator's short date format.
QString reportDisplayText(const QVariant& value, const QString& format = QString());
// The operators' locale: the system's, German where the system has none (C or POSIX).
QLocale operatorLocale();
QString operatorDateFormat(); // Qt pattern; "dd.MM.yyyy" where the system has no locale
