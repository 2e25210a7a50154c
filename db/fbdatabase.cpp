#include "fbdatabase.h"

#include "cp1252.h"
#include "dberror.h"
#include "fbclient.h"
#include "terminationsignals.h"

#include <firebird/Interface.h>

using namespace Firebird;

FbDatabase::~FbDatabase()
{
    disconnect();
}

void FbDatabase::connect(const Params& params)
{
    disconnect();
    FbClient& client = FbClient::load(params.clientLibrary);
    IMaster* master = client.master();
    CheckStatusWrapper status(master->getStatus());
    IXpbBuilder* dpb = nullptr;
    auto fail = [&]() {
        const QString text = client.errorText(&status);
        const long code = static_cast<long>(status.getErrors()[1]);
        if (dpb)
            dpb->dispose();
        status.dispose();
        throw DbError(text, code);
    };
    dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    if (!dpb || (status.getState() & IStatus::STATE_ERRORS))
        fail();
    const QByteArray user = toCp1252(params.user);
    const QByteArray password = toCp1252(params.password);
    const QByteArray charset = toCp1252(params.charset);
    const QByteArray role = toCp1252(params.role);
    dpb->insertString(&status, isc_dpb_user_name, user.constData());
    dpb->insertString(&status, isc_dpb_password, password.constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, charset.constData());
    dpb->insertString(&status, isc_dpb_sql_role_name, role.constData());
    dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
    if (params.connectTimeoutS > 0)
        dpb->insertInt(&status, isc_dpb_connect_timeout, params.connectTimeoutS);
    // A plain file name (no "host:" or "host/port:") goes to the embedded engine first, as
    // before, but skips the network client, which only fails on it after computing a login
    // key (about a millisecond per start); a local server still serves it if the engine can't.
    const QByteArray path = params.database.toLocal8Bit();
    if (!path.contains(':'))
        dpb->insertString(&status, isc_dpb_config, "Providers = Engine12, Loopback");
    if (status.getState() & IStatus::STATE_ERRORS)
        fail();
    IProvider* provider = master->getDispatcher();
    IAttachment* att = provider->attachDatabase(
        &status, path.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    provider->release();
    // The client installs its own SIGTERM/SIGINT handlers with the first attempt, also a
    // failed one (a program showing "database missing" must still end on SIGTERM).
    endOnTerminationSignals();
    if (!att || (status.getState() & IStatus::STATE_ERRORS))
        fail();
    dpb->dispose();
    status.dispose();
    m_attachment = att;
    ++m_generation;
}

bool FbDatabase::ping()
{
    if (!m_attachment)
        return false;
    CheckStatusWrapper status(FbClient::load().master()->getStatus());
    m_attachment->ping(&status);
    const bool alive = !(status.getState() & IStatus::STATE_ERRORS);
    status.dispose();
    return alive;
}

void FbDatabase::disconnect()
{
    if (!m_attachment)
        return;
    IMaster* master = FbClient::load().master();
    CheckStatusWrapper status(master->getStatus());
    m_attachment->detach(&status);
    if (status.getState() & IStatus::STATE_ERRORS) {
        // Detach fails on a lost connection; releasing the object frees what is left.
        m_attachment->release();
    }
    status.dispose();
    m_attachment = nullptr;
    ++m_generation;
}
