/*
 * Formats a double by a pattern of up to three sections. sections() splits the pattern at
 * semicolons outside quotes. format() picks the positive, negative or zero section, and parse()
 * reduces it to a Layout. digits() then writes the number from that Layout. Only '0' before the
 * point and '0' or '#' after it change the output. A '#' before the point and ',' only widen the
 * span of the number. The decimal separator comes from decimalSeparator().
 */
#include "fieldformat.h"

#include "vxlib_str.h"

#include <QStringList>
#include <cmath>

namespace
{

// Quote characters stay in each section so parse and unquote can still tell literal text. A ';'
// inside quotes does not split: "0.0;'a;b'0.0" gives two sections.
QStringList sections(const QString& pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            cur += c;
        } else if (c == ';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// Result of parse: the literal text around the number, the minimum number of integer digits, and
// the minimum and maximum decimals.
struct Layout {
    QString prefix, suffix;
    int intZeros = 0;
    int minDecimals = 0, maxDecimals = 0;
    bool hasDigits = false;
};

QString unquote(const QString& text)
{
    QString out;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

Layout parse(const QString& section)
{
    Layout l;
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        // '.' or ',' counts as part of the number only after a digit place, or when a digit place
        // follows it directly. So in "Nr. 0" the dot stays in the prefix "Nr. ".
        if (c == '0' || c == '#' || ((c == '.' || c == ',') && first >= 0) ||
            ((c == '.' || c == ',') && i + 1 < section.size() &&
             (section[i + 1] == '0' || section[i + 1] == '#'))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        l.prefix = unquote(section);
        return l;
    }
    l.hasDigits = true;
    l.prefix = unquote(section.left(first));
    l.suffix = unquote(section.mid(last + 1));
    bool afterPoint = false;
    // Only '.' switches to decimals; ',' is skipped. In "0.0#", intZeros is 1, minDecimals 1 and
    // maxDecimals 2.
    for (int i = first; i <= last; ++i) {
        QChar c = section[i];
        if (c == '.') {
            afterPoint = true;
        } else if (c == '0') {
            if (afterPoint) {
                ++l.minDecimals;
                ++l.maxDecimals;
            } else {
                ++l.intZeros;
            }
        } else if (c == '#' && afterPoint) {
            ++l.maxDecimals;
        }
    }
    return l;
}

QString digits(double absValue, const Layout& l)
{
    // 'f' always writes '.', and the separator is replaced below. Example: 2.5 with "0.0#" gives
    // "2.50", and the chop leaves frac "5".
    QString text = QString::number(absValue, 'f', l.maxDecimals);
    int point = text.indexOf('.');
    QString intPart = point < 0 ? text : text.left(point);
    QString frac = point < 0 ? QString() : text.mid(point + 1);
    while (frac.size() > l.minDecimals && frac.endsWith('0'))
        frac.chop(1);
    // With no integer zeros, 0.5 under ".##" becomes ".5" with the separator. If both parts end up
    // empty, the result is "0".
    if (intPart == "0" && l.intZeros == 0)
        intPart.clear();
    while (intPart.size() < l.intZeros)
        intPart.prepend('0');
    if (frac.isEmpty())
        return intPart.isEmpty() ? QStringLiteral("0") : intPart;
    return intPart + decimalSeparator() + frac;
}

} // namespace

QString FieldFormat::format(double value, const QString& pattern)
{
    // An empty pattern gives up to 15 significant digits.
    if (pattern.isEmpty())
        return QString::number(value, 'g', 15);
    const QStringList sections = ::sections(pattern);
    QString section = sections[0];
    bool explicitSign = false;
    // An empty or missing negative section falls back to the first one with a leading minus.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        explicitSign = true; // the negative section writes its own sign, if any
    }
    Layout l = parse(section);
    int shown = l.maxDecimals;
    // Rounded to the chosen section's maximum decimals to decide whether the value shows as zero.
    // With "0.00;;'none'", -0.004 rounds to 0 and takes the zero section.
    double rounded = std::round(std::fabs(value) * std::pow(10.0, shown)) / std::pow(10.0, shown);
    if (rounded == 0.0 && sections.size() > 2 && !sections[2].isEmpty()) {
        l = parse(sections[2]);
        explicitSign = true;
    }
    // A section without digit places is pure text, so the zero section 'none' returns "none".
    if (!l.hasDigits)
        return l.prefix;
    // A value that rounds to zero never gets a minus, so -0.004 under "0.00" shows "0".
    QString sign = (value < 0 && !explicitSign && rounded != 0.0) ? QStringLiteral("-") : QString();
    return sign + l.prefix + digits(std::fabs(value), l) + l.suffix;
}

int FieldFormat::decimals(const QString& pattern)
{
    // An empty pattern still yields one empty section, so the result is 0.
    return parse(sections(pattern)[0]).maxDecimals;
}
