#pragma once
#include <QString>

namespace Firebird
{
class IMaster;
class IStatus;
} // namespace Firebird

// The Firebird client library, loaded once per process: the file that "Firebird_DLL" names
// when it exists, else the system's libfbclient.so.2.
class FbClient
{
public:
    // Loads on first call; later calls return the library already loaded. Throws DbError.
    static FbClient& load(const QString& preferredPath = QString());
    static bool loaded();
    Firebird::IMaster* master() const { return m_master; }
    const QString& libraryPath() const { return m_path; }
    // Firebird's own text for a failed status.
    QString errorText(Firebird::IStatus* status) const;

private:
    FbClient() = default;
    Firebird::IMaster* m_master = nullptr;
    QString m_path;
};
