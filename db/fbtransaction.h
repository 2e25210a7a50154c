#pragma once
#include <QByteArray>

class FbDatabase;
namespace Firebird
{
class ITransaction;
} // namespace Firebird

// A transaction on one database, started on demand.
class FbTransaction
{
public:
    enum class Kind {
        ServerDefault, // empty parameter block: the server's default behaviour
        ReadCommitted  // write, nowait, rec_version, read_committed
    };

    FbTransaction(FbDatabase& db, Kind kind);
    ~FbTransaction();
    FbTransaction(const FbTransaction&) = delete;
    FbTransaction& operator=(const FbTransaction&) = delete;

    FbDatabase& database() const { return m_db; }
    bool active() const;
    void start();                     // throws DbError; no-op when active
    Firebird::ITransaction* handle(); // starts when needed
    void commit();                    // throws DbError
    void commitRetaining();           // throws DbError
    void rollback();                  // never throws
    // Forgets a transaction whose attachment is gone.
    void reset();

private:
    FbDatabase& m_db;
    QByteArray m_tpb;
    Firebird::ITransaction* m_tra = nullptr;
    quint64 m_generation = 0;
};
