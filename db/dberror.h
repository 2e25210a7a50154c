#pragma once
#include <QString>
#include <stdexcept>

// A failed database call; text() is the database client's own message (or ours for a value
// refused before it reaches the database).
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& text, long code = 0)
        : std::runtime_error(text.toStdString()), m_text(text), m_code(code)
    {
    }
    const QString& text() const { return m_text; }
    long code() const { return m_code; } // Firebird's error code (isc_...), 0 for our own
private:
    QString m_text;
    long m_code;
};
