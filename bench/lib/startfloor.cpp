// The floor for start-up timing: the work every operator program must do before its first
// paint, done bare. A Qt main window with one line of text, and an embedded Firebird attach
// (same parameter block as the data module) with the two queries the data module opens at
// start, the order list and the records of no order yet, each prepared, opened and read for
// its first batch of rows, through Firebird's own interface without our layers.
// Usage: bench_startfloor <database file>; quits after the first paint like the programs
// (KELM_EXIT_WHEN_SHOWN=1) and prints "phase database <us>" for the attach and the queries.
#include "showprobe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>
#include <firebird/Interface.h>
#include <vector>

using namespace Firebird;

namespace
{

// The data module reads this many rows when it opens a dataset.
constexpr unsigned kFirstBatch = 100;

void check(IStatus* status, IUtil* util)
{
    if (!(status->getState() & IStatus::STATE_ERRORS))
        return;
    char text[1024];
    util->formatStatus(text, sizeof text, status);
    std::fprintf(stderr, "%s\n", text);
    std::exit(2);
}

// Prepares, opens and fetches the first batch of a select; a NULL for each input parameter.
void openFirstBatch(IMaster* master, IAttachment* att, ITransaction* tra, const char* sql)
{
    CheckStatusWrapper st(master->getStatus());
    IUtil* util = master->getUtilInterface();
    IStatement* stmt = att->prepare(&st, tra, 0, sql, 3, IStatement::PREPARE_PREFETCH_METADATA);
    check(&st, util);
    IMessageMetadata* in = stmt->getInputMetadata(&st);
    check(&st, util);
    std::vector<unsigned char> inBuf(in->getMessageLength(&st));
    for (unsigned i = 0; i < in->getCount(&st); ++i)
        *reinterpret_cast<short*>(&inBuf[in->getNullOffset(&st, i)]) = -1;
    IMessageMetadata* out = stmt->getOutputMetadata(&st);
    check(&st, util);
    std::vector<unsigned char> outBuf(out->getMessageLength(&st));
    IResultSet* rs = stmt->openCursor(&st, tra, in, inBuf.data(), out, 0);
    check(&st, util);
    for (unsigned n = 0; n < kFirstBatch && rs->fetchNext(&st, outBuf.data()) == IStatus::RESULT_OK;
         ++n) {
    }
    check(&st, util);
    rs->close(&st);
    out->release();
    in->release();
    stmt->free(&st);
    st.dispose();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 64;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(1024, 700);
    window.setCentralWidget(new QLabel(QStringLiteral("KELM 412")));

    QElapsedTimer took;
    took.start();
    IMaster* master = fb_get_master_interface();
    IUtil* util = master->getUtilInterface();
    CheckStatusWrapper st(master->getStatus());
    IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    const QByteArray password = qEnvironmentVariableIsSet("KELM412_DB_PASSWORD")
                                    ? qgetenv("KELM412_DB_PASSWORD")
                                    : QByteArrayLiteral("pondwater");
    dpb->insertString(&st, isc_dpb_password, password.constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1252");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    dpb->insertString(&st, isc_dpb_config, "Providers = Engine12, Loopback");
    check(&st, util);
    IProvider* provider = master->getDispatcher();
    IAttachment* att = provider->attachDatabase(&st, argv[1], dpb->getBufferLength(&st),
                                                dpb->getBuffer(&st));
    check(&st, util);
    // One transaction per dataset like the data module's: read committed, record versions,
    // no wait.
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_nowait,
                                 isc_tpb_read_committed, isc_tpb_rec_version};
    ITransaction* orders = att->startTransaction(&st, sizeof tpb, tpb);
    check(&st, util);
    ITransaction* records = att->startTransaction(&st, sizeof tpb, tpb);
    check(&st, util);
    openFirstBatch(master, att, orders, "SELECT * FROM AUFTRAEGE ORDER BY MESSNR");
    openFirstBatch(master, att, records,
                   "SELECT * FROM MESSDATEN WHERE AUFTRAGKEY = ? ORDER BY SATZNR");
    ShowProbe::phase("database", took.nsecsElapsed() / 1000);

    ShowProbe::watch(&window);
    window.show();
    const int rc = app.exec();
    records->rollback(&st);
    orders->rollback(&st);
    att->detach(&st);
    provider->release();
    dpb->dispose();
    st.dispose();
    return rc;
}
