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
    const auto fontList = fonts.applicationCreated();
    installUiNotifyHandlers();
    if (!VXInit(argc, argv, ProgramKind::Administration))
        return 1;
    LoadConfiguration();
    // No application display name: the window system would append it to every caption.
    auto core = std::make_unique<TranslationCore>();

    // The data module comes before the windows and connects at once; the fonts load meanwhile.
    TDMKELM dm(KelmProgram::Administration);
    TFoMain launcher(dm, nullptr);
    // Destroyed before the launcher, its parent.
    std::unique_ptr<TFoVorgabenMessreihe> editor;
    launcher.setEditorFactory([&] {
        editor = std::make_unique<TFoVorgabenMessreihe>(dm, &launcher);
        return editor.get();
    });
    fonts.wait();
    ShowProbe::watch(&launcher);
    launcher.show();
    const int rc = app.exec();
    setAppClosing(true);
    logShutdown();
    return rc;
}
