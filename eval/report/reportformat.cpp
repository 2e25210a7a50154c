/*
 * Turns numbers, dates and other QVariant values into the text a report shows, following format
 * patterns made of semicolon-separated sections, digit placeholders and quoted literals.
 * formatFloat picks a section by the value's sign or zero. formatSection then puts the rounded
 * digits in place of that section's placeholder span and copies the text before and after the span
 * as literals. formatDateTime walks a date pattern by runs of the same letter and reads m as
 * minutes when it follows an hour code. reportDisplayText picks one of these by the variant's
 * type, and uses operatorLocale and operatorDateFormat when no format is given.
 */
#include "reportformat.h"

#include "vxlib_str.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

QLocale operatorLocale()
{
    const QLocale sys = QLocale::system();
    // A system language of QLocale::C counts as no locale, and German (Germany) is used in its
    // place.
    if (sys.language() == QLocale::C)
        return QLocale(QLocale::German, QLocale::Germany);
    return sys;
}

QString operatorDateFormat()
{
    if (QLocale::system().language() == QLocale::C)
        return QStringLiteral("dd.MM.yyyy");
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

namespace
{
QStringList splitSections(const QString& format)
{
    // Starts with one empty section, so a format without ';' yields exactly one section and a
    // trailing ';' yields an empty last one. Quote characters stay in the sections so that
    // formatSection can still tell literals apart. Example: ",0 V;-,0 V" gives ",0 V" and "-,0 V";
    // a ';' inside quotes does not split.
    QStringList out{QString()};
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            out.append(QString());
            continue;
        }
        out.last() += c;
    }
    return out;
}

QChar thousandsSeparator()
{
    // The thousands separator is always the other of ',' and '.': a decimal ',' gives '.', and any
    // other decimal separator gives ','.
    return decimalSeparator() == ',' ? QChar('.') : QChar(',');
}

QString formatSection(const QString& section, double value)
{
    // Find the digit placeholders: the span from the first to the last 0/#/./, outside quotes.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        // Any of these four characters outside quotes widens the span, so the placeholder span
        // runs from the first one to the last one.
        if (c == '0' || c == '#' || c == '.' || c == ',') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // Drops the quote characters and keeps what lies between them verbatim; characters outside
    // quotes are kept as they are.
    auto literal = [](const QString& s) {
        QString out;
        QChar q;
        for (QChar c : s) {
            if (!q.isNull()) {
                if (c == q)
                    q = QChar();
                else
                    out += c;
            } else if (c == '\'' || c == '"') {
                q = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    // A section with no placeholders prints only its literal text and ignores the value, e.g. a
    // zero section "'-'" prints "-".
    if (first < 0)
        return literal(section);
    // Example ",0.00 h": the span is ",0.00", intPart ",0", fracPart "00", so thousands is on,
    // minInt 1, minFrac 2, maxFrac 2. For 1234.567 with a decimal ',' this yields "1.234,57 h".
    const QString pattern = section.mid(first, last - first + 1);
    const int dot = pattern.indexOf('.');
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    const bool thousands = intPart.contains(',');
    const int minInt = intPart.count('0');
    const int minFrac = fracPart.count('0');
    const int maxFrac = minFrac + fracPart.count('#');

    // Round half away from zero, as the windows do.
    const double scale = std::pow(10.0, maxFrac);
    // The magnitude is rounded here and the caller adds the sign. std::round rounds halves away
    // from zero: 2.5 with "0" gives "3".
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    QString digits = QString::number(rounded, 'f', maxFrac);
    QString ip = digits, fp;
    if (maxFrac > 0) {
        ip = digits.section('.', 0, 0);
        fp = digits.section('.', 1);
        // Trailing zeros are trimmed down to minFrac, so "0.##" prints 1.50 as "1.5" and 2.00 as
        // "2".
        while (fp.size() > minFrac && fp.endsWith('0'))
            fp.chop(1);
    }
    // With only '#' before the point, a zero integer part disappears: 0.5 with "#.00" prints the
    // decimal separator followed by "50".
    if (ip == "0" && minInt == 0)
        ip.clear();
    // Zeros are prepended up to the count of '0' placeholders, e.g. "000" turns 7 into "007".
    while (ip.size() < minInt)
        ip.prepend('0');
    // Separators go in every three digits, counting from the right: "1234567" becomes "1.234.567"
    // when the decimal separator is ','.
    if (thousands)
        for (int i = ip.size() - 3; i > 0; i -= 3)
            ip.insert(i, thousandsSeparator());
    QString number = ip;
    if (!fp.isEmpty())
        number += decimalSeparator() + fp;
    return literal(section.left(first)) + number + literal(section.mid(last + 1));
}
} // namespace

QString formatFloat(const QString& format, double value)
{
    // NaN yields empty text.
    if (std::isnan(value))
        return QString();
    // Without a format the value is printed with up to 15 significant digits, and the '.' becomes
    // the decimal separator: 0.1 prints as "0,1" when that separator is ','.
    if (format.isEmpty())
        return QString::number(value, 'g', 15).replace('.', decimalSeparator());
    const QStringList sections = splitSections(format);
    // The zero section is used only when a third section exists and is not empty; otherwise zero
    // goes through the first section.
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(sections[2], 0);
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(sections[1], value); // the section carries its own sign
    QString text = formatSection(sections[0], value);
    // A minus is added only when a nonzero digit shows, so -0.004 with "0.00" prints "0.00" rather
    // than "-0.00".
    if (value < 0 && text.contains(QRegularExpression("[1-9]")))
        text.prepend('-');
    return text;
}

QString formatDateTime(const QString& format, const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    const QLocale loc = operatorLocale();
    if (format.isEmpty())
        return loc.toString(value, operatorDateFormat() + " HH:mm:ss");
    QString out;
    const QString f = format;
    bool lastWasHour = false;
    int i = 0;
    // Counts how many characters, starting at i, equal c when case is ignored; that count is the
    // length of the code, e.g. 4 for "yyyy".
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < f.size() && f[i + n].toLower() == c)
            ++n;
        return n;
    };
    const QDate d = value.date();
    const QTime t = value.time();
    while (i < f.size()) {
        const QChar c = f[i].toLower();
        // Quoted text is copied without its quotes. An unclosed quote copies the rest of the
        // format.
        if (c == '\'' || c == '"') {
            const int end = f.indexOf(f[i], i + 1);
            out += f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        const int n = run(c);
        switch (c.unicode()) {
        case 'y':
            // One or two y's print the year's last two digits, zero-padded; three or more print
            // the full year.
            out += n <= 2 ? ZeroPad(d.year() % 100, 2) : QString::number(d.year());
            break;
        case 'm':
            // An m run of one or two right after an h code is read as minutes, so "hh:mm" shows
            // minutes while "dd.mm" shows the month.
            if (lastWasHour && n <= 2)
                out += n == 2 ? ZeroPad(t.minute(), 2) : QString::number(t.minute());
            else
                out += n >= 4   ? loc.monthName(d.month())
                       : n == 3 ? loc.monthName(d.month(), QLocale::ShortFormat)
                       : n == 2 ? ZeroPad(d.month(), 2)
                                : QString::number(d.month());
            break;
        case 'd':
            out += n >= 4   ? loc.dayName(d.dayOfWeek())
                   : n == 3 ? loc.dayName(d.dayOfWeek(), QLocale::ShortFormat)
                   : n == 2 ? ZeroPad(d.day(), 2)
                            : QString::number(d.day());
            break;
        case 'h':
            out += n >= 2 ? ZeroPad(t.hour(), 2) : QString::number(t.hour());
            break;
        case 'n':
            out += n >= 2 ? ZeroPad(t.minute(), 2) : QString::number(t.minute());
            break;
        case 's':
            out += n >= 2 ? ZeroPad(t.second(), 2) : QString::number(t.second());
            break;
        case 'z':
            out += n >= 3 ? ZeroPad(t.msec(), 3) : QString::number(t.msec());
            break;
        default:
            // Any other run, for example "-", is copied literally with its full length.
            out += f.mid(i, n);
        }
        // The separators ' ', ':', '.' and '/' keep the hour flag, so "hh:mm" and "h.m" still read
        // m as minutes. Quoted text skips this line and also keeps the flag.
        if (c != ' ' && c != ':' && c != '.' && c != '/')
            lastWasHour = c == 'h';
        i += n;
    }
    return out;
}

QString reportDisplayText(const QVariant& value, const QString& format)
{
    // Invalid and null variants both yield empty text.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return formatFloat(format, value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime:
        // A date-time at exactly midnight with no format shows only the date.
        if (format.isEmpty() && value.toDateTime().time() == QTime(0, 0))
            return operatorLocale().toString(value.toDate(), operatorDateFormat());
        return formatDateTime(format, value.toDateTime());
    case QMetaType::QDate:
        return format.isEmpty() ? operatorLocale().toString(value.toDate(), operatorDateFormat())
                                : formatDateTime(format, value.toDateTime());
    case QMetaType::QTime:
        return format.isEmpty()
                   ? operatorLocale().toString(value.toTime(), QLocale::LongFormat)
                   : formatDateTime(format, QDateTime(QDate(1899, 12, 30), value.toTime()));
    default:
        return value.toString();
    }
}
