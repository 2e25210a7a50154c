#pragma once
// Start-up measurement: with KELM_EXIT_WHEN_SHOWN=1 in the environment the program quits right
// after its main window's first show event, so a benchmark can time start to window.
#include <QObject>

class ShowProbe : public QObject
{
    Q_OBJECT
public:
    // Watches the window when the variable is set; does nothing otherwise.
    static void watch(QObject* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
