#pragma once
// Start-up measurement: with KELM_EXIT_WHEN_SHOWN=1 in the environment the program prints
// "shown <wall clock in microseconds>" when its main window is first painted, then quits;
// parts of the start-up report their own duration as "phase <name> <microseconds>", and the
// processor time used until the first paint as "phase cpu <microseconds>".
#include <QObject>

class ShowProbe : public QObject
{
    Q_OBJECT
public:
    // Watches the window when the variable is set; does nothing otherwise.
    static void watch(QObject* window);
    static void phase(const char* name, qint64 microseconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
