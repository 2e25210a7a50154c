#include "datamodulestore.h"
#include "fontwarmup.h"
#include "showprobe.h"
#include "strandstation.h"
#include "udmkelm.h"
#include "ufoanlagenstatus.h"
#include "uinotify.h"
#include "vxinit.h"
#include "vxlib_logging.h"

#include <QApplication>

int main(int argc, char** argv)
{
    FontWarmUp fonts;
    QApplication app(argc, argv);
    const auto fontList = fonts.applicationCreated();
    installUiNotifyHandlers();
    if (!VXInit(argc, argv))
        return 0;
    LoadConfiguration();
    TFoAnlagenstatus window;
    // Its captions lay out text as they are made: the fonts must be loaded by then.
    fonts.wait();
    if (!window.FormCreate(programArguments()))
        return 0;
    ShowProbe::watch(&window);
    window.show();
    // Created after the window, so the window's creation needs no database.
    TDMKELM dataModule(KelmProgram::Strand);
    DataModuleStore store(dataModule);
    window.setStore(&store);
    app.exec();
    window.station()->setStore(nullptr);
    setAppClosing(true);
    logShutdown();
    return 0;
}
