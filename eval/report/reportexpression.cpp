/*
 * Parses report expressions into a tree and evaluates it against an ExpressionScope. A
 * hand-written tokenizer feeds a recursive-descent Parser whose levels, loosest first, are or/xor,
 * and, not, a single comparison, + and -, * / div mod, unary sign and primaries; nodes are
 * immutable and shared. Evaluator walks the tree, asking the scope for names and whole columns,
 * and converts loosely between numbers, dates, booleans and text. Parser and evaluator each keep
 * only the first error, after which further work yields empty values. splitExpressionText cuts a
 * text into literal and bracketed expression pieces.
 */
#include "reportexpression.h"

#include "reportformat.h"

#include <QDateTime>
#include <QVector>
#include <cmath>
#include <vector>

struct ReportExpression::Node {
    // A default node is an empty constant, which is what parsePrimary returns once an error is
    // set.
    enum class Type { Constant, Name, Unary, Binary, Call } type = Type::Constant;
    QVariant constant;
    QStringList parts; // Name
    QString op;        // Unary, Binary: operator; Call: function name (lower case)
    std::vector<std::shared_ptr<const Node>> args;
};

using Node = ReportExpression::Node;
using NodePtr = std::shared_ptr<const Node>;

namespace
{
struct Token {
    // Ident tokens are bare words, Quoted ones text in double quotes used as a name part, String
    // ones text in single quotes.
    enum class Kind { End, Number, String, Ident, Quoted, Op } kind = Kind::End;
    QString text;
    double number = 0;
    int pos = 0;
};

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == '_';
}
bool isIdentChar(QChar c)
{
    // '#' may continue a name, so "Page#" is one identifier.
    return c.isLetterOrNumber() || c == '_' || c == '#';
}

class Parser
{
public:
    // Reading the first token here keeps m_tok on the current, not yet consumed token throughout.
    explicit Parser(const QString& text) : m_text(text) { advance(); }

    NodePtr parseAll(QString& error)
    {
        NodePtr n = parseOr();
        // Input left after a complete expression is an error: "a b" stops at "b".
        if (m_error.isEmpty() && m_tok.kind != Token::Kind::End)
            fail(QStringLiteral("unerwartetes „%1“").arg(m_tok.text));
        if (!m_error.isEmpty()) {
            error = m_error;
            return nullptr;
        }
        return n;
    }

private:
    void fail(const QString& what)
    {
        // The first error wins; its position is 1-based, from the start of the current token.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 an Stelle %2").arg(what).arg(m_tok.pos + 1);
    }

    void advance()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        m_tok = Token();
        m_tok.pos = m_pos;
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text[m_pos];
        if (c.isDigit()) {
            int end = m_pos;
            // Digits and dots are taken greedily, so "1.2.3" becomes one token that fails to
            // convert; an exponent is taken only when a digit follows, so "2e" is the number 2
            // followed by the name e.
            while (end < m_text.size() && (m_text[end].isDigit() || m_text[end] == '.'))
                ++end;
            if (end < m_text.size() && (m_text[end] == 'e' || m_text[end] == 'E')) {
                int e = end + 1;
                if (e < m_text.size() && (m_text[e] == '+' || m_text[e] == '-'))
                    ++e;
                if (e < m_text.size() && m_text[e].isDigit()) {
                    end = e;
                    while (end < m_text.size() && m_text[end].isDigit())
                        ++end;
                }
            }
            m_tok.kind = Token::Kind::Number;
            m_tok.text = m_text.mid(m_pos, end - m_pos);
            bool ok = false;
            m_tok.number = m_tok.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("ungültige Zahl „%1“").arg(m_tok.text));
            m_pos = end;
        } else if (c == '\'' || c == '"') {
            QString s;
            int i = m_pos + 1;
            bool closed = false;
            while (i < m_text.size()) {
                if (m_text[i] == c) {
                    // A doubled quote stands for one quote character: 'it''s' gives it's.
                    if (i + 1 < m_text.size() && m_text[i + 1] == c) {
                        s += c;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                s += m_text[i++];
            }
            if (!closed)
                fail(QStringLiteral("Text ohne schließendes Anführungszeichen"));
            // Single quotes make a text constant, double quotes a name part as in
            // PrintMessdaten."T_01".
            m_tok.kind = c == '\'' ? Token::Kind::String : Token::Kind::Quoted;
            m_tok.text = s;
            m_pos = i;
        } else if (isIdentStart(c)) {
            int end = m_pos;
            while (end < m_text.size() && isIdentChar(m_text[end]))
                ++end;
            m_tok.kind = Token::Kind::Ident;
            m_tok.text = m_text.mid(m_pos, end - m_pos);
            m_pos = end;
        } else {
            // Two-character operators are tried first so "<=" is not read as "<" and "=".
            static const QStringList twoChar{"<>", "<=", ">="};
            const QString two = m_text.mid(m_pos, 2);
            m_tok.kind = Token::Kind::Op;
            if (twoChar.contains(two)) {
                m_tok.text = two;
                m_pos += 2;
            } else if (QStringLiteral("+-*/=<>(),.").contains(c)) {
                m_tok.text = c;
                ++m_pos;
            } else {
                m_tok.text = c;
                fail(QStringLiteral("unerwartetes Zeichen „%1“").arg(c));
                // An unknown character ends the input at once, so parsing stops with this error.
                m_pos = m_text.size();
                m_tok.kind = Token::Kind::End;
            }
        }
    }

    bool isOp(const char* op) const
    {
        return m_tok.kind == Token::Kind::Op && m_tok.text == QLatin1String(op);
    }
    bool isWord(const char* w) const
    {
        // Keywords match in any letter case, e.g. "AND" or "Or".
        return m_tok.kind == Token::Kind::Ident &&
               m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    static NodePtr binary(const QString& op, NodePtr a, NodePtr b)
    {
        auto n = std::make_shared<Node>();
        n->type = Node::Type::Binary;
        n->op = op;
        n->args = {std::move(a), std::move(b)};
        return n;
    }

    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        while (m_error.isEmpty() && (isWord("or") || isWord("xor"))) {
            // Operators are stored lower case, so the evaluator compares only against "or" and
            // "xor".
            const QString op = m_tok.text.toLower();
            advance();
            left = binary(op, left, parseAnd());
        }
        return left;
    }
    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (m_error.isEmpty() && isWord("and")) {
            advance();
            left = binary("and", left, parseNot());
        }
        return left;
    }
    NodePtr parseNot()
    {
        if (isWord("not")) {
            advance();
            auto n = std::make_shared<Node>();
            n->type = Node::Type::Unary;
            n->op = "not";
            // "not" binds looser than comparisons: "not a = b" negates the whole comparison.
            n->args = {parseNot()};
            return n;
        }
        return parseCompare();
    }
    NodePtr parseCompare()
    {
        NodePtr left = parseAdd();
        // At most one comparison: "a = b = c" leaves "= c" unread and parseAll reports it.
        if (m_error.isEmpty() && m_tok.kind == Token::Kind::Op &&
            QStringList{"=", "<>", "<", ">", "<=", ">="}.contains(m_tok.text)) {
            const QString op = m_tok.text;
            advance();
            left = binary(op, left, parseAdd());
        }
        return left;
    }
    NodePtr parseAdd()
    {
        NodePtr left = parseMul();
        while (m_error.isEmpty() && (isOp("+") || isOp("-"))) {
            const QString op = m_tok.text;
            advance();
            left = binary(op, left, parseMul());
        }
        return left;
    }
    NodePtr parseMul()
    {
        NodePtr left = parseUnary();
        // div and mod share the level of * and /, left to right: 7 div 2 * 2 is (7 div 2) * 2.
        while (m_error.isEmpty() && (isOp("*") || isOp("/") || isWord("div") || isWord("mod"))) {
            const QString op = m_tok.text.toLower();
            advance();
            left = binary(op, left, parseUnary());
        }
        return left;
    }
    NodePtr parseUnary()
    {
        if (isOp("-") || isOp("+")) {
            const QString op = m_tok.text;
            advance();
            auto n = std::make_shared<Node>();
            n->type = Node::Type::Unary;
            n->op = op;
            // Signs nest, so "--3" is 3.
            n->args = {parseUnary()};
            return n;
        }
        return parsePrimary();
    }
    NodePtr parsePrimary()
    {
        auto n = std::make_shared<Node>();
        // After an error an empty constant is returned; parseAll discards the whole tree anyway.
        if (!m_error.isEmpty())
            return n;
        switch (m_tok.kind) {
        case Token::Kind::Number:
            n->constant = m_tok.number;
            advance();
            return n;
        case Token::Kind::String:
            n->constant = m_tok.text;
            advance();
            return n;
        case Token::Kind::Quoted:
        case Token::Kind::Ident: {
            // Only bare words become the constants true and false; a double-quoted "true" is a
            // name.
            if (isWord("true") || isWord("false")) {
                n->constant = isWord("true");
                advance();
                return n;
            }
            QStringList parts{m_tok.text};
            advance();
            // A call needs a single bare name directly before "(", so a.b(1) is not a call; the
            // name is lower-cased for the evaluator.
            if (isOp("(") && parts.size() == 1) {
                n->type = Node::Type::Call;
                n->op = parts[0].toLower();
                advance();
                if (!isOp(")")) {
                    for (;;) {
                        n->args.push_back(parseOr());
                        if (!m_error.isEmpty())
                            return n;
                        if (isOp(","))
                            advance();
                        else
                            break;
                    }
                }
                if (!isOp(")"))
                    fail(QStringLiteral("„)“ erwartet"));
                else
                    advance();
                return n;
            }
            while (isOp(".")) {
                advance();
                if (m_tok.kind != Token::Kind::Ident && m_tok.kind != Token::Kind::Quoted) {
                    fail(QStringLiteral("Name nach „.“ erwartet"));
                    return n;
                }
                parts.append(m_tok.text);
                advance();
            }
            n->type = Node::Type::Name;
            n->parts = parts;
            return n;
        }
        case Token::Kind::Op:
            if (isOp("(")) {
                advance();
                NodePtr inner = parseOr();
                if (!isOp(")"))
                    fail(QStringLiteral("„)“ erwartet"));
                else
                    advance();
                // Parentheses make no node of their own; the inner tree is returned.
                return inner;
            }
            fail(QStringLiteral("unerwartetes „%1“").arg(m_tok.text));
            return n;
        case Token::Kind::End:
            fail(QStringLiteral("Ausdruck unvollständig"));
            return n;
        }
        return n;
    }

    QString m_text;
    int m_pos = 0;
    Token m_tok;
    QString m_error;
};

bool isNumeric(const QVariant& v)
{
    // Bool and text are not numeric here; toNumber handles bool separately and text only by
    // conversion.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}
bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

bool toNumber(const QVariant& v, double& out)
{
    if (isNumeric(v) || v.typeId() == QMetaType::Bool) {
        out = v.toDouble();
        return true;
    }
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
        // Days since 30.12.1899, as date arithmetic in the windows' tools counts.
        const QDateTime dt = v.toDateTime();
        // Example: 1900-01-01 00:00 gives 2.0, and noon adds 0.5.
        out = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).msecsTo(QDateTime(dt.date(), dt.time())) /
              86400000.0;
        return true;
    }
    if (!v.isValid() || v.isNull()) {
        // Empty or missing values count as 0, so arithmetic on a null field does not fail.
        out = 0;
        return true;
    }
    bool ok = false;
    // Text is trimmed and a comma decimal separator accepted: " 3,5 " gives 3.5.
    out = v.toString().trimmed().replace(',', '.').toDouble(&ok);
    return ok;
}

bool toBool(const QVariant& v, bool& out)
{
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool();
        return true;
    }
    double d;
    // Numbers are true when non-zero; of text only "true" and "false" in any case convert, so '1'
    // or 'yes' fail.
    if (isNumeric(v) && toNumber(v, d)) {
        out = d != 0;
        return true;
    }
    const QString s = v.toString().trimmed().toLower();
    if (s == "true" || s == "false") {
        out = s == "true";
        return true;
    }
    return false;
}

QString typeError(const QString& op)
{
    return QStringLiteral("unpassende Werte für „%1“").arg(op);
}

class Evaluator
{
public:
    Evaluator(ExpressionScope& scope, QString& error) : m_scope(scope), m_error(error) {}

    QVariant eval(const Node& n)
    {
        // Each node first checks the shared error, so once a subexpression fails the rest of the
        // tree yields empty values.
        if (!m_error.isEmpty())
            return {};
        switch (n.type) {
        case Node::Type::Constant:
            return n.constant;
        case Node::Type::Name: {
            QVariant v;
            if (!m_scope.resolve(n.parts, v, m_error))
                return {};
            return v;
        }
        case Node::Type::Unary: {
            const QVariant a = eval(*n.args[0]);
            if (!m_error.isEmpty())
                return {};
            if (n.op == "not") {
                bool b;
                if (!toBool(a, b))
                    return fail(typeError("not"));
                return !b;
            }
            double d;
            if (!toNumber(a, d))
                return fail(typeError(n.op));
            // Unary signs convert the operand to a number, so -'3' gives -3 and -'x' fails.
            return n.op == "-" ? -d : d;
        }
        case Node::Type::Binary:
            return binary(n);
        case Node::Type::Call:
            return call(n);
        }
        return {};
    }

private:
    QVariant fail(const QString& text)
    {
        if (m_error.isEmpty())
            m_error = text;
        return {};
    }

    QVariant binary(const Node& n)
    {
        const QString& op = n.op;
        // and/or evaluate the right side only when needed, so false and X never evaluates X; xor
        // always evaluates both.
        if (op == "and" || op == "or" || op == "xor") {
            bool a, b;
            if (!toBool(eval(*n.args[0]), a))
                return m_error.isEmpty() ? fail(typeError(op)) : QVariant();
            if (op == "and" && !a)
                return false;
            if (op == "or" && a)
                return true;
            if (!toBool(eval(*n.args[1]), b))
                return m_error.isEmpty() ? fail(typeError(op)) : QVariant();
            // For and/or reaching this point the result is simply the right side.
            return op == "xor" ? a != b : b;
        }
        const QVariant a = eval(*n.args[0]);
        const QVariant b = eval(*n.args[1]);
        if (!m_error.isEmpty())
            return {};
        // Plus concatenates when either side is text unless both are numbers: 'A' + 1 gives "A"
        // followed by the display text of 1.
        if (op == "+" && (isText(a) || isText(b)) && !(isNumeric(a) && isNumeric(b)))
            return reportDisplayText(a) + reportDisplayText(b);
        if (QStringList{"=", "<>", "<", ">", "<=", ">="}.contains(op)) {
            int c;
            double x, y;
            // Values are compared as numbers unless both are text: 10 < '9' is false (10 against
            // 9), but '10' < '9' is true by case-sensitive text order.
            if (!(isText(a) && isText(b)) && toNumber(a, x) && toNumber(b, y))
                c = x < y ? -1 : x > y ? 1 : 0;
            else
                c = QString::compare(reportDisplayText(a), reportDisplayText(b), Qt::CaseSensitive);
            if (op == "=")
                return c == 0;
            if (op == "<>")
                return c != 0;
            if (op == "<")
                return c < 0;
            if (op == ">")
                return c > 0;
            if (op == "<=")
                return c <= 0;
            return c >= 0;
        }
        double x, y;
        if (!toNumber(a, x) || !toNumber(b, y))
            return fail(typeError(op));
        if (op == "+")
            return x + y;
        if (op == "-")
            return x - y;
        if (op == "*")
            return x * y;
        // A zero divisor fails for /, div and mod alike instead of giving infinity.
        if ((op == "/" || op == "div" || op == "mod") && y == 0)
            return fail(QStringLiteral("Division durch null"));
        if (op == "/")
            return x / y;
        if (op == "div")
            return std::trunc(x / y);
        // mod truncates both operands first and keeps the sign of the left one: 7.9 mod 3 = 1, -7
        // mod 3 = -1.
        return std::fmod(std::trunc(x), std::trunc(y));
    }

    bool args(const Node& n, int min, int max)
    {
        // The count is checked before any argument is evaluated; the message shows a range only
        // when min and max differ.
        const int count = int(n.args.size());
        if (count < min || count > max) {
            fail(QStringLiteral("%1 erwartet %2 Argument(e), nicht %3")
                     .arg(n.op)
                     .arg(min == max ? QString::number(min)
                                     : QStringLiteral("%1 bis %2").arg(min).arg(max))
                     .arg(count));
            return false;
        }
        return true;
    }
    bool number(const Node& n, int i, double& out)
    {
        // Evaluates one argument and requires a number; an earlier error makes it fail without a
        // second message.
        const QVariant v = eval(*n.args[i]);
        if (!m_error.isEmpty())
            return false;
        if (!toNumber(v, out)) {
            fail(QStringLiteral("%1: „%2“ ist keine Zahl").arg(n.op, v.toString()));
            return false;
        }
        return true;
    }

    QVariant call(const Node& n)
    {
        const QString& f = n.op;
        if (f == "iif") {
            if (!args(n, 3, 3))
                return {};
            bool c;
            const QVariant cond = eval(*n.args[0]);
            if (!m_error.isEmpty())
                return {};
            if (!toBool(cond, c))
                return fail(QStringLiteral("IIF: Bedingung ist kein Wahrheitswert"));
            // Only the chosen branch is evaluated, so an error in the other branch never surfaces.
            return eval(*n.args[c ? 1 : 2]);
        }
        if (f == "formatfloat") {
            double d;
            if (!args(n, 2, 2))
                return {};
            // An error in the format argument is caught by number's error check right after.
            const QString fmt = eval(*n.args[0]).toString();
            if (!number(n, 1, d))
                return {};
            return formatFloat(fmt, d);
        }
        if (f == "formatdatetime") {
            if (!args(n, 2, 2))
                return {};
            const QString fmt = eval(*n.args[0]).toString();
            QVariant v = eval(*n.args[1]);
            if (!m_error.isEmpty())
                return {};
            QDateTime dt = v.toDateTime();
            double d;
            // A number counts as days from 30.12.1899: 2.5 becomes 1900-01-01 12:00.
            if (!dt.isValid() && isNumeric(v) && toNumber(v, d))
                dt = QDateTime(QDate(1899, 12, 30), QTime(0, 0))
                         .addMSecs(qint64(std::llround(d * 86400000.0)));
            if (!dt.isValid())
                return fail(
                    QStringLiteral("FormatDateTime: „%1“ ist kein Datum").arg(v.toString()));
            return formatDateTime(fmt, dt);
        }
        if (f == "round" || f == "trunc" || f == "abs" || f == "int" || f == "frac") {
            // digits defaults to 0 and is truncated to an integer, so round(x, 1.9) rounds to one
            // place.
            double d, digits = 0;
            if (!args(n, 1, f == "round" ? 2 : 1) || !number(n, 0, d))
                return {};
            if (n.args.size() == 2 && !number(n, 1, digits))
                return {};
            if (f == "abs")
                return std::fabs(d);
            if (f == "trunc" || f == "int")
                return std::trunc(d);
            if (f == "frac")
                return d - std::trunc(d);
            // Example: round(2.5) gives 2, round(3.5) gives 4, round(1.25, 1) gives 1.2.
            const double scale = std::pow(10.0, int(digits));
            // Ties go to the even neighbour, as values sent to the plant are rounded.
            return std::nearbyint(d * scale) / scale;
        }
        if (f == "min" || f == "max") {
            // With one argument, min and max run over a whole dataset column instead of comparing
            // two numbers.
            if (n.args.size() == 1)
                return columnExtreme(n, f == "max");
            double a, b;
            if (!args(n, 2, 2) || !number(n, 0, a) || !number(n, 1, b))
                return {};
            return f == "max" ? std::max(a, b) : std::min(a, b);
        }
        if (f == "str" || f == "uppercase" || f == "lowercase" || f == "trim" || f == "length") {
            if (!args(n, 1, 1))
                return {};
            // The text functions work on the display text of their argument; length returns a
            // number.
            const QString s = reportDisplayText(eval(*n.args[0]));
            if (f == "uppercase")
                return s.toUpper();
            if (f == "lowercase")
                return s.toLower();
            if (f == "trim")
                return s.trimmed();
            if (f == "length")
                return double(s.size());
            return s;
        }
        if (f == "copy") {
            double from, count;
            if (!args(n, 3, 3))
                return {};
            const QString s = reportDisplayText(eval(*n.args[0]));
            if (!number(n, 1, from) || !number(n, 2, count))
                return {};
            // Positions are 1-based and clamped: copy('Hallo', 2, 3) gives "all", and a start of 0
            // or below reads from the beginning.
            return s.mid(qMax(0, int(from) - 1), qMax(0, int(count)));
        }
        if (f == "pos") {
            if (!args(n, 2, 2))
                return {};
            const QString needle = reportDisplayText(eval(*n.args[0]));
            const QString hay = reportDisplayText(eval(*n.args[1]));
            // The 1-based position of the first match, 0 when absent: pos('l', 'Hallo') gives 3.
            return double(hay.indexOf(needle) + 1);
        }
        // Unknown function names fail only when evaluated, not when parsed.
        return fail(QStringLiteral("unbekannte Funktion „%1“").arg(f));
    }

    QVariant columnExtreme(const Node& n, bool max)
    {
        const Node& a = *n.args[0];
        // The argument must be a dotted name with at least dataset and field, e.g.
        // PrintMessdaten."I_DRM_01A"; it is never evaluated as a value.
        if (a.type != Node::Type::Name || a.parts.size() < 2)
            return fail(QStringLiteral("%1 erwartet ein Datenfeld wie PrintMessdaten.\"I_DRM_01A\"")
                            .arg(max ? "Max" : "Min"));
        ReportColumn column;
        if (!m_scope.column(a.parts, column, m_error))
            return {};
        double best = std::nan("");
        // NaN entries are skipped; a column without numbers yields an empty value, not an error.
        for (double v : *column)
            if (!std::isnan(v) && (std::isnan(best) || (max ? v > best : v < best)))
                best = v;
        return std::isnan(best) ? QVariant() : QVariant(best);
    }

    ExpressionScope& m_scope;
    QString& m_error;
};

void collectNames(const Node& n, QStringList& out)
{
    // Depth-first and left to right, each name joined with dots; duplicates stay in the list.
    if (n.type == Node::Type::Name)
        out.append(n.parts.join('.'));
    for (const NodePtr& a : n.args)
        collectNames(*a, out);
}
} // namespace

ReportExpression::ReportExpression() = default;
ReportExpression::~ReportExpression() = default;
ReportExpression::ReportExpression(const ReportExpression&) = default;
ReportExpression& ReportExpression::operator=(const ReportExpression&) = default;

bool ReportExpression::parse(const QString& text, QString& error)
{
    // Text is stored and the old tree dropped before anything can fail, so a failed parse leaves
    // no previous tree behind.
    m_text = text;
    m_root.reset();
    if (text.trimmed().isEmpty()) {
        error = QStringLiteral("leerer Ausdruck");
        return false;
    }
    Parser parser(text);
    m_root = parser.parseAll(error);
    return bool(m_root);
}

QVariant ReportExpression::evaluate(ExpressionScope& scope, QString& error) const
{
    // The error is cleared first; any error makes the result an empty QVariant even if a partial
    // value was computed.
    error.clear();
    if (!m_root) {
        error = QStringLiteral("Ausdruck nicht übersetzt");
        return {};
    }
    Evaluator ev(scope, error);
    QVariant v = ev.eval(*m_root);
    return error.isEmpty() ? v : QVariant();
}

QStringList ReportExpression::names() const
{
    QStringList out;
    if (m_root)
        collectNames(*m_root, out);
    return out;
}

QVector<TextPiece> splitExpressionText(const QString& text)
{
    QVector<TextPiece> out;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        if (text[i] != '[') {
            literal += text[i++];
            continue;
        }
        // Find the matching "]", skipping quoted strings and nested brackets.
        int depth = 0, j = i;
        QChar quote;
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            // Brackets inside quotes are ignored, so in [IIF(x, ']', 'y')] the quoted "]" does not
            // end the expression.
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']' && --depth == 0) {
                break;
            }
        }
        // An unclosed bracket or quote turns the rest of the text, from that "[" on, into literal
        // text.
        if (j >= text.size()) { // no closing bracket: plain text
            literal += text.mid(i);
            break;
        }
        // Empty literal pieces are never emitted, so adjacent expressions lie side by side.
        if (!literal.isEmpty())
            out.append({false, literal});
        literal.clear();
        // Example: "Page [Page#] of [TotalPages#]" gives literal "Page ", expression "Page#",
        // literal " of ", expression "TotalPages#".
        out.append({true, text.mid(i + 1, j - i - 1)});
        i = j + 1;
    }
    if (!literal.isEmpty())
        out.append({false, literal});
    return out;
}
