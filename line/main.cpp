#include "afterfirstpaint.h"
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
    const auto fontList = fonts.ApplicationCreated();
    InstallUiNotifyHandlers();
    if (!VXInit(argc, argv))
        return 0;
    LoadConfiguration();
    TFoAnlagenstatus window;
    // Its captions lay out text as they are made: the fonts must be loaded by then.
    fonts.Wait();
    if (!window.FormCreate(ProgramArguments()))
        return 0;
    ShowProbe::watch(&window);
    window.show();
    // The database opens once the window is on screen; the station stores nothing before
    // (its first poll is a supervision tick later) and the window needs no database.
    TDMKELM dataModule(KelmProgram::Strand, nullptr, TDMKELM::Connect::Later);
    DataModuleStore store(dataModule);
    RunAfterFirstPaint(&window, [&] {
        dataModule.DataModuleCreate();
        window.SetStore(&store);
    });
    app.exec();
    window.Station()->SetStore(nullptr);
    SetAppClosing(true);
    LogShutdown();
    return 0;
}
