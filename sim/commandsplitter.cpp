/*
 * Splits the byte stream into commands across feed calls: bytes are appended to m_buffer, finished
 * commands are returned without their ";", and an unfinished one stays buffered from its letter
 * on. Bytes before a letter and broken commands are dropped.
 */
#include "commandsplitter.h"

namespace
{

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isPayload(char c)
{
    return (c >= '0' && c <= '9') || c == ',' || c == '-' || c == '+' || c == '.' || c == ' ';
}

} // namespace

QList<QByteArray> CommandSplitter::feed(const QByteArray& bytes)
{
    m_buffer += bytes;
    QList<QByteArray> commands;
    const int size = int(m_buffer.size());
    int pos = 0;
    while (pos < size) {
        if (!isLetter(m_buffer[pos])) {
            ++pos;
            continue;
        }
        const int start = pos;
        int i = pos + 1;
        enum { Incomplete, Complete, Terminated, Broken } outcome = Incomplete;
        // The start command counts commas first, then reads a mask of exactly MaskLength "0" or
        // "1" characters; it is complete after the mask even without a ";".
        if (m_buffer[start] == 'S') {
            int commas = 0;
            while (i < size && commas < StartFields && outcome == Incomplete) {
                const char c = m_buffer[i];
                if (c == ',')
                    ++commas;
                else if (c == ';')
                    outcome = Terminated;
                else if (!isPayload(c))
                    outcome = Broken;
                // On Broken, i stays on the offending byte, so if that byte is a letter the next
                // round starts a command there.
                if (outcome == Incomplete || outcome == Terminated)
                    ++i;
            }
            const int maskStart = i;
            while (outcome == Incomplete && commas == StartFields && i < size) {
                const char c = m_buffer[i];
                if (c == ';') {
                    outcome = Terminated; // too short a mask: answer it as a faulty command
                    ++i;
                } else if (c != '0' && c != '1') {
                    outcome = Broken;
                } else if (++i - maskStart == MaskLength) {
                    outcome = Complete;
                }
            }
        } else {
            while (i < size && outcome == Incomplete) {
                const char c = m_buffer[i];
                if (c == ';')
                    outcome = Terminated;
                else if (!isPayload(c))
                    outcome = Broken;
                else
                    ++i;
            }
            if (outcome == Terminated)
                ++i;
        }
        // An unfinished command is kept from its letter on and parsed again once more bytes
        // arrive.
        if (outcome == Incomplete) {
            pos = start;
            break;
        }
        // Example: "Z12;" ends Terminated with i at 4, so mid(0, 3) yields "Z12" without the ";".
        if (outcome == Complete)
            commands.append(m_buffer.mid(start, i - start));
        else if (outcome == Terminated)
            commands.append(m_buffer.mid(start, i - 1 - start));
        pos = i;
    }
    m_buffer.remove(0, pos);
    // A buffer above MaxPending bytes is dropped whole, including any unfinished command.
    if (m_buffer.size() > MaxPending)
        m_buffer.clear();
    return commands;
}
