#include "afterfirstpaint.h"
#include "fontwarmup.h"
#include "showprobe.h"
#include "translationcore.h"
#include "udmkelm.h"
#include "ufoauftraege.h"
#include "ufomain.h"
#include "uinotify.h"
#include "vxinit.h"
#include "vxlib_logging.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv)
{
    FontWarmUp fonts;
    QApplication app(argc, argv);
    const auto fontList = fonts.ApplicationCreated();
    InstallUiNotifyHandlers();
    if (!VXInit(argc, argv, ProgramKind::Administration))
        return 1;
    LoadConfiguration();
    auto core = std::make_unique<TranslationCore>();
    QApplication::setApplicationDisplayName(QStringLiteral("KELM 412 Admin"));

    // The launcher bar appears first; the database opens right after (its errors show then).
    TDMKELM dm(KelmProgram::Administration, nullptr, TDMKELM::Connect::Later);
    TFoMain launcher(dm, nullptr);
    // Destroyed before the launcher, its parent.
    std::unique_ptr<TFoVorgabenMessreihe> editor;
    launcher.SetEditorFactory([&] {
        editor = std::make_unique<TFoVorgabenMessreihe>(dm, &launcher);
        return editor.get();
    });
    fonts.Wait();
    ShowProbe::watch(&launcher);
    launcher.show();
    RunAfterFirstPaint(&launcher, [&dm] { dm.DataModuleCreate(); });
    const int rc = app.exec();
    SetAppClosing(true);
    LogShutdown();
    return rc;
}
