#pragma once

#include <QByteArray>
#include <QList>

// Cuts the byte stream from the strand program into commands. A command is a letter and a
// payload of digits and number punctuation up to ";"; the start command instead ends after the
// 20-character device mask that follows its eighteenth ",". Anything that cannot be part of a
// command is dropped and reading starts again at the next letter, so line noise never swallows
// the valid command behind it.
class CommandSplitter
{
public:
    static constexpr int StartFields = 18;
    static constexpr int MaskLength = 20;
    static constexpr int MaxPending = 4096;

    QList<QByteArray> feed(const QByteArray& bytes);
    void clear() { m_buffer.clear(); }
    QByteArray pending() const { return m_buffer; }

private:
    QByteArray m_buffer;
};
