/*
 * Holds the process-wide separators and the locale choice, and offers text, number and stamp
 * helpers that use them. The separators are derived once from displayLocale on first use and can
 * be overwritten afterwards; FieldOf, TextToFloat and FloatToFixedText read them at every call, so
 * a change applies to all later calls. The replace helpers match case-insensitively, and the stamp
 * parsers map empty, zero or invalid text to fixed fallback values rather than failing.
 */
#include "vxlib_str.h"

#include <QLocale>
#include <QStringList>

namespace
{

struct Separators {
    QChar decimal;
    QChar list;
    Separators()
    {
        // Regional settings: the list separator is ";" where the decimal separator is ",".
        const QString d = displayLocale().decimalPoint();
        // An empty decimal point falls back to '.'; for example a German locale gives ',' with
        // list ';', an English one '.' with list ','.
        decimal = d.isEmpty() ? QChar('.') : d.at(0);
        list = decimal == QChar(',') ? QChar(';') : QChar(',');
    }
};

Separators& separators()
{
    static Separators s;
    return s;
}

bool isAsciiDigit(QChar c)
{
    return c >= QChar('0') && c <= QChar('9');
}

} // namespace

namespace
{
bool systemHasNoLocale()
{
    return QLocale::system().language() == QLocale::C;
}
} // namespace

QLocale displayLocale()
{
    return systemHasNoLocale() ? QLocale(QLocale::German, QLocale::Germany) : QLocale::system();
}

QString shortDateFormat()
{
    // German regional settings write the year with four digits.
    return systemHasNoLocale() ? QStringLiteral("dd.MM.yyyy")
                               : QLocale::system().dateFormat(QLocale::ShortFormat);
}

QString longTimeFormat()
{
    return systemHasNoLocale() ? QStringLiteral("HH:mm:ss")
                               : QLocale::system().timeFormat(QLocale::LongFormat);
}

QChar decimalSeparator()
{
    return separators().decimal;
}
QChar listSeparator()
{
    return separators().list;
}
void setDecimalSeparator(QChar c)
{
    separators().decimal = c;
}
void setListSeparator(QChar c)
{
    separators().list = c;
}

QString FieldOf(const QString& text, int n)
{
    // Fields count from 1; with ';' as separator FieldOf("a;b;c", 2) is "b", while FieldOf("a;b",
    // 3) and any n below 1 give an empty string.
    if (n < 1)
        return QString();
    const QChar sep = listSeparator();
    int start = 0;
    for (int i = 1; i < n; ++i) {
        const int pos = text.indexOf(sep, start);
        if (pos < 0)
            return QString();
        start = pos + 1;
    }
    // The last field runs to the end of the text.
    const int end = text.indexOf(sep, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

int IntFieldOf(const QString& text, int n)
{
    return LeadingInteger(FieldOf(text, n));
}

int LeadingInteger(const QString& text)
{
    const QString t = text.trimmed();
    // Takes the longest leading run of digits, signs, commas and dots and converts it as a whole:
    // " 42abc" gives 42, while "12.5" is not an integer and gives 0.
    int len = 0;
    while (len < t.size()) {
        const QChar c = t.at(len);
        if (!(isAsciiDigit(c) || c == QChar('+') || c == QChar(',') || c == QChar('-') ||
              c == QChar('.')))
            break;
        ++len;
    }
    bool ok = false;
    const int v = t.left(len).toInt(&ok, 10);
    return ok ? v : 0;
}

double TextToFloat(const QString& text)
{
    if (text.isEmpty())
        return 0.0;
    const QChar sep = decimalSeparator();
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        // Both ',' and '.' become the decimal separator; every other character except digits and
        // '-' is dropped. With ',' as separator, "12,5 mA" becomes "12,5", then "12.5", which
        // gives 12.5.
        if (c == QChar(',') || c == QChar('.'))
            c = sep;
        if (isAsciiDigit(c) || c == QChar('-') || c == sep)
            kept.append(c);
    }
    // Convert with the C locale so only the one separator we normalised to counts.
    QString plain = kept;
    if (sep != QChar('.'))
        plain.replace(sep, QChar('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(plain, &ok);
    // Text with nothing left after filtering, such as "abc", also throws.
    if (!ok || kept.isEmpty())
        throw ConversionError(("'" + text + "' ist keine gültige Gleitkommazahl").toStdString());
    return v;
}

QString FloatToFixedText(double value, int decimals)
{
    // -0.0 compares equal to 0.0, so the assignment turns it into +0.0.
    if (value == 0.0)
        value = 0.0; // no "-0.00"
    // decimals is clamped to 0 to 30 before formatting.
    QString t = QString::number(value, 'f', qBound(0, decimals, 30));
    t.replace(QChar('.'), decimalSeparator());
    return t.trimmed();
}

QString ZeroPad(qint64 value, int width)
{
    // Truncating: ZeroPad(7, 3) is "007" and ZeroPad(12345, 3) is "123".
    return QString::number(value).rightJustified(qMax(0, width), QChar('0'), true);
}

QString PadRight(const QString& text, int width)
{
    // Pads with blanks or cuts so the result is exactly width characters.
    return text.leftJustified(qMax(0, width), QChar(' '), true);
}

QString BitsText(quint16 value)
{
    // Bit 0 is the leftmost character: 5 gives "1010000000000000".
    QString t(16, QChar('0'));
    for (int i = 0; i < 16; ++i) {
        if (value & (1u << i))
            t[i] = QChar('1');
    }
    return t;
}

QChar BoolDigit(bool value)
{
    return value ? QChar('1') : QChar('0');
}

QString ReplaceAll(const QString& text, const QString& pattern, const QString& replacement)
{
    if (pattern.isEmpty())
        return text;
    // Searching again from the start never ends when the replacement holds the pattern, so
    // that case is one left-to-right pass; otherwise results equal the rescanning form.
    if (replacement.contains(pattern, Qt::CaseInsensitive)) {
        QString t = text;
        return t.replace(pattern, replacement, Qt::CaseInsensitive);
    }
    QString t = text;
    int from = 0;
    // A replacement can only complete a new match that begins before it, so the search resumes
    // just far enough back to see such a match. Some pattern pairs keep creating new matches;
    // the bound keeps them from running away.
    for (int rounds = 0; rounds < 1000000; ++rounds) {
        const int pos = t.indexOf(pattern, from, Qt::CaseInsensitive);
        if (pos < 0)
            break;
        t.replace(pos, pattern.size(), replacement);
        // Backs up pattern.size() - 1 characters: "aaaa" with pattern "aa" and replacement "a"
        // becomes "aaa", then "aa", then "a".
        from = qMax(0, pos - pattern.size() + 1);
    }
    return t;
}

QString ReplaceFirst(const QString& text, const QString& pattern, const QString& replacement)
{
    if (pattern.isEmpty())
        return text;
    QString t = text;
    const int pos = t.indexOf(pattern, 0, Qt::CaseInsensitive);
    if (pos >= 0)
        t.replace(pos, pattern.size(), replacement);
    return t;
}

// Drops everything from '<' to the next '>', upper-cases ASCII letters, turns the characters
// listed below into two letters and drops all others: "<b>Temp. 1</b>" gives "TEMP1".
QString ToIdentifier(const QString& text)
{
    QString out;
    bool inTag = false;
    for (QChar c : text) {
        if (inTag) {
            if (c == QChar('>'))
                inTag = false;
            continue;
        }
        if (c == QChar('<')) {
            inTag = true;
            continue;
        }
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || isAsciiDigit(c) || u == '_')
            out.append(c);
        else if (u >= 'a' && u <= 'z')
            out.append(QChar(u - 'a' + 'A'));
        else if (u == 0xC4 || u == 0xE4)
            out.append(QLatin1String("AE"));
        else if (u == 0xD6 || u == 0xF6)
            out.append(QLatin1String("OE"));
        else if (u == 0xDC || u == 0xFC)
            out.append(QLatin1String("UE"));
        else if (u == 0xDF)
            out.append(QLatin1String("SS"));
    }
    return out;
}

QString SplitCsvList(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    const QString lineBreak = QStringLiteral("\r\n");
    QString out;
    // Unquoted list: each "\",\"" becomes a comma, one trailing comma is dropped, and every comma
    // becomes CRLF, so "a,b," gives "a" CRLF "b".
    if (!t.startsWith(QChar('"'))) {
        t.replace(QLatin1String("\",\""), QLatin1String(","));
        if (t.endsWith(QChar(',')))
            t.chop(1);
        t.replace(QChar(','), lineBreak);
        return t;
    }
    // Quoted list: each quote toggles the inside state and is dropped, and only commas outside
    // quotes break the line, except one at the very end; "\"x,y\",z" gives "x,y" CRLF "z".
    bool inside = false;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QChar('"')) {
            inside = !inside;
        } else if (c == QChar(',') && !inside) {
            if (i != t.size() - 1)
                out.append(lineBreak);
        } else {
            out.append(c);
        }
    }
    return out;
}

QString StampText(const QDateTime& stamp)
{
    return stamp.toString(QStringLiteral("yyMMddHHmmss"));
}

QDate DateOfStamp(const QString& text)
{
    // Empty and all-zero stamps map to this far-future fallback.
    const QDate fallback(2099, 12, 31);
    if (text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("000000") ||
        text == QLatin1String("00000000"))
        return fallback;
    // Six characters are read as yyMMdd within the 2000s; longer text as yyyyMMdd.
    const QString t = text.size() == 6 ? QStringLiteral("20") + text : text;
    bool okY = false, okM = false, okD = false;
    const int y = t.mid(0, 4).toInt(&okY);
    const int m = t.mid(4, 2).toInt(&okM);
    const int d = t.mid(6, 2).toInt(&okD);
    const QDate date(y, m, d);
    // A part that is not a number or a date that does not exist also gives the fallback.
    return okY && okM && okD && date.isValid() ? date : fallback;
}

QTime TimeOfStamp(const QString& text)
{
    const QTime fallback(0, 0, 0);
    if (text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("000000"))
        return fallback;
    bool okH = false, okM = false, okS = false;
    const int h = text.mid(0, 2).toInt(&okH);
    const int m = text.mid(2, 2).toInt(&okM);
    const int s = text.mid(4, 2).toInt(&okS);
    const QTime time(h, m, s);
    // Read as HHmmss; an unparsable or invalid time gives midnight.
    return okH && okM && okS && time.isValid() ? time : fallback;
}
