#pragma once
// Text, number and stamp conversions shared by the protocol decoding, the configuration
// store and the log. Free functions; the separators are process settings fixed at start-up.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <stdexcept>

struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The locale numbers and dates are shown in: the system's, or German where the system has none
// (C or POSIX: a bare server, a container), as the plant's operators read German formats.
QLocale displayLocale();
QString shortDateFormat(); // "dd.MM.yyyy" in the German fallback
QString longTimeFormat();  // "HH:mm:ss" in the German fallback

// Process-wide separators ("CSV_Kommazeichen_Wert", "CSV_Trennzeichen_Wert").
QChar decimalSeparator();
QChar listSeparator();
void setDecimalSeparator(QChar c);
void setListSeparator(QChar c);

QString FieldOf(const QString& text, int n);
int IntFieldOf(const QString& text, int n);
int LeadingInteger(const QString& text);
double TextToFloat(const QString& text); // throws ConversionError
QString FloatToFixedText(double value, int decimals);
QString ZeroPad(qint64 value, int width);
QString PadRight(const QString& text, int width);
QString BitsText(quint16 value);
QChar BoolDigit(bool value);

QString ReplaceAll(const QString& text, const QString& pattern, const QString& replacement);
QString ReplaceFirst(const QString& text, const QString& pattern, const QString& replacement);
QString ToIdentifier(const QString& text);
QString SplitCsvList(const QString& text);

QString StampText(const QDateTime& stamp);
QDate DateOfStamp(const QString& text);
QTime TimeOfStamp(const QString& text);
