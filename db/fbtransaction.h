#pragma once
#include <QByteArray>
#include <functional>
#include <vector>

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
        ReadCommitted, // write, nowait, rec_version, read_committed
        ReadOnly       // read, nowait, rec_version, read_committed: ends without a disk write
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

    // Cursors still open in this transaction: each owner is told before a commit or rollback
    // ends it (commit-retaining keeps cursors open and tells nobody). The call is made once;
    // an owner registers again when it opens its next cursor.
    void addCursorOwner(const void* owner, std::function<void()> beforeEnd);
    void removeCursorOwner(const void* owner);

private:
    void endCursors();

    FbDatabase& m_db;
    QByteArray m_tpb;
    Firebird::ITransaction* m_tra = nullptr;
    quint64 m_generation = 0;
    std::vector<std::pair<const void*, std::function<void()>>> m_cursorOwners;
};
