#include "ufoanlagenstatus.h"
#include "vxinit.h"
#include "vxlib_logging.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!VXInit(argc, argv))
        return 0;
    TFoAnlagenstatus window;
    if (!window.FormCreate(ProgramArguments()))
        return 0;
    window.show();
    app.exec();
    SetAppClosing(true);
    LogShutdown();
    return 0;
}
