#pragma once
#include <QString>

namespace Firebird
{
class IAttachment;
} // namespace Firebird

// One attachment: SQL dialect 3, connection character set WIN1252. Embedded when the database
// is a file path, a server for "host:/path" or "host/port:/path".
class FbDatabase
{
public:
    struct Params {
        QString database;
        QString user = QStringLiteral("SYSDBA");
        QString password;
        QString charset = QStringLiteral("WIN1252");
        QString role;
        QString clientLibrary;   // "Firebird_DLL"; empty or missing file: the system library
        int connectTimeoutS = 0; // a server that does not answer; 0: the client's default
    };

    FbDatabase() = default;
    ~FbDatabase();
    FbDatabase(const FbDatabase&) = delete;
    FbDatabase& operator=(const FbDatabase&) = delete;

    void connect(const Params& params); // throws DbError with Firebird's text
    void disconnect();
    bool connected() const { return m_attachment != nullptr; }
    // A round trip to the engine or server: false when the attachment has died (database shut
    // down, server gone) although it is still held.
    bool ping();
    Firebird::IAttachment* attachment() const { return m_attachment; }
    // Changes whenever the attachment changes, so prepared statements know to prepare again.
    quint64 generation() const { return m_generation; }

private:
    Firebird::IAttachment* m_attachment = nullptr;
    quint64 m_generation = 0;
};
