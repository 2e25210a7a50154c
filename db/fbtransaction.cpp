/*
 * Wraps one Firebird transaction on the attachment of an FbDatabase. The constructor turns the
 * kind into a parameter block, start() asks the attachment for a transaction with it, and commit,
 * commitRetaining and rollback end or keep it. The handle is tied to the database's generation
 * number, so after a reconnect reset() drops the stale handle and the next start() opens a fresh
 * one. Commit and rollback first call the callbacks that open cursors registered, then end the
 * transaction; client errors become DbError.
 */
#include "fbtransaction.h"

#include "dberror.h"
#include "fbclient.h"
#include "fbdatabase.h"

#include <firebird/Interface.h>

using namespace Firebird;

namespace
{
// Text and code are read before dispose() frees the status; element 1 of the error vector is the
// primary error code.
[[noreturn]] void raise(CheckStatusWrapper& status)
{
    const QString text = FbClient::load().errorText(&status);
    const long code = static_cast<long>(status.getErrors()[1]);
    status.dispose();
    throw DbError(text, code);
}
} // namespace

// ServerDefault leaves m_tpb empty, so startTransaction gets a zero-length block and the server's
// defaults apply.
FbTransaction::FbTransaction(FbDatabase& db, Kind kind) : m_db(db)
{
    if (kind == Kind::ReadCommitted) {
        const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_nowait, isc_tpb_read_committed,
                            isc_tpb_rec_version};
        m_tpb = QByteArray(tpb, sizeof tpb);
    } else if (kind == Kind::ReadOnly) {
        const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_nowait, isc_tpb_read_committed,
                            isc_tpb_rec_version};
        m_tpb = QByteArray(tpb, sizeof tpb);
    }
}

// Uncommitted work is undone; rollback does not throw, so the destructor cannot either.
FbTransaction::~FbTransaction()
{
    rollback();
}

// A handle left over from before a reconnect counts as inactive even though m_tra is still set
// until reset() runs.
bool FbTransaction::active() const
{
    return m_tra && m_generation == m_db.generation();
}

void FbTransaction::reset()
{
    // Only the interface object is released: its attachment is gone, so there is nothing to commit
    // or roll back.
    if (m_tra && m_generation != m_db.generation()) {
        m_tra->release();
        m_tra = nullptr;
    }
}

void FbTransaction::start()
{
    // Runs first so a stale handle is not taken for a live one and returned early.
    reset();
    if (m_tra)
        return;
    if (!m_db.connected())
        throw DbError(QStringLiteral("Keine Verbindung zur Datenbank"));
    CheckStatusWrapper status(FbClient::load().master()->getStatus());
    ITransaction* tra = m_db.attachment()->startTransaction(
        &status, static_cast<unsigned>(m_tpb.size()),
        reinterpret_cast<const unsigned char*>(m_tpb.constData()));
    // A null result is treated as a failure even when the status shows no error.
    if (!tra || (status.getState() & IStatus::STATE_ERRORS))
        raise(status);
    status.dispose();
    m_tra = tra;
    m_generation = m_db.generation();
}

ITransaction* FbTransaction::handle()
{
    start();
    return m_tra;
}

void FbTransaction::addCursorOwner(const void* owner, std::function<void()> beforeEnd)
{
    // Removing first keeps each owner in the list once, with its newest callback.
    removeCursorOwner(owner);
    m_cursorOwners.emplace_back(owner, std::move(beforeEnd));
}

void FbTransaction::removeCursorOwner(const void* owner)
{
    for (auto it = m_cursorOwners.begin(); it != m_cursorOwners.end(); ++it) {
        if (it->first == owner) {
            m_cursorOwners.erase(it);
            return;
        }
    }
}

void FbTransaction::endCursors()
{
    // The list is moved out before the calls, so a callback that adds or removes owners changes
    // the emptied member and not the list being walked.
    auto owners = std::move(m_cursorOwners);
    m_cursorOwners.clear();
    for (auto& [owner, beforeEnd] : owners)
        beforeEnd();
}

void FbTransaction::commit()
{
    endCursors();
    reset();
    if (!m_tra)
        return;
    CheckStatusWrapper status(FbClient::load().master()->getStatus());
    m_tra->commit(&status);
    // On error m_tra stays set, so the caller can still roll back.
    if (status.getState() & IStatus::STATE_ERRORS)
        raise(status);
    status.dispose();
    m_tra = nullptr; // a committed transaction object is released by the client
}

void FbTransaction::commitRetaining()
{
    // Cursors stay open and are not told; m_tra keeps the same handle after success.
    reset();
    if (!m_tra)
        return;
    CheckStatusWrapper status(FbClient::load().master()->getStatus());
    m_tra->commitRetaining(&status);
    if (status.getState() & IStatus::STATE_ERRORS)
        raise(status);
    status.dispose();
}

void FbTransaction::rollback()
{
    endCursors();
    reset();
    if (!m_tra)
        return;
    CheckStatusWrapper status(FbClient::load().master()->getStatus());
    m_tra->rollback(&status);
    // On error the handle is released here and then forgotten, so rollback reports nothing and
    // leaves no handle behind either way.
    if (status.getState() & IStatus::STATE_ERRORS)
        m_tra->release();
    status.dispose();
    m_tra = nullptr;
}
