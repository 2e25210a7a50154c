// Adds orders with generated records to a plant database:
//   evalplant <database> <messnr>:<records>[:<generator>] ...
#include "evalfixture.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: evalplant <database> <messnr>:<records>[:<generator>] ...\n");
        return 2;
    }
    // Each argument after the database reads messnr:records[:generator]; "M1:500:Sinus" gives
    // messnr M1, 500 records and generator Sinus, while "M1:500" leaves OrderDraft's own
    // generator.
    for (const QString& draft : args.mid(1)) {
        OrderDraft order;
        order.messnr = draft.section(':', 0, 0);
        if (!draft.section(':', 2, 2).isEmpty())
            order.generator = draft.section(':', 2, 2);
        QString error;
        const int key = EvalFixture::insertOrder(args[0], order, &error);
        // Stops at the first order that cannot be inserted and returns 1; a later draft is not
        // tried.
        if (key < 0) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // A records part that is not a number becomes 0 through toInt.
        error = EvalFixture::insertRecords(args[0], key, draft.section(':', 1, 1).toInt());
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
