#include "tst_eingabe.h"
#include "tst_msglogic.h"
#include "tst_msgwindow.h"

#include "vxinit.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace
{

QtMessageHandler g_previous = nullptr;

// The offscreen platform cannot stack windows and says so at every raise.
void dropRaiseWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text == QLatin1String("This plugin does not support raise()"))
        return;
    g_previous(type, context, text);
}

} // namespace

// KELM_UI_TESTS names the test classes to run (all when unset); arguments go to each of them.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    g_previous = qInstallMessageHandler(dropRaiseWarning);
    // A real start-up in a scratch plant directory: configuration file, paths, log directory.
    QTemporaryDir plant;
    QDir::setCurrent(plant.path());
    QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    char strand[] = "S1";
    char* startArgs[] = {self.data(), strand, nullptr};
    if (!plant.isValid() || !VXInit(2, startArgs))
        return 1;
    const QStringList only =
        qEnvironmentVariable("KELM_UI_TESTS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::vector<std::unique_ptr<QObject>> tests;
    tests.emplace_back(new TestMsgLogic);
    tests.emplace_back(new TestEingabe);
    tests.emplace_back(new TestMsgWindow);
    int failed = 0;
    for (const auto& t : tests) {
        if (only.isEmpty() || only.contains(QLatin1String(t->metaObject()->className())))
            failed += QTest::qExec(t.get(), argc, argv);
    }
    return failed;
}
