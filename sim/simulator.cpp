/*
 * Creates one Controller per configured address, all on the same port. Each gets the base seed
 * plus its index, so strands differ from each other but repeat from run to run. Once every
 * controller is bound, each planned fault is put on single-shot timers on its target controllers.
 * One timer applies the fault, and a second one withdraws it when a duration is given.
 */
#include "simulator.h"

#include "controller.h"

#include <QTimer>
#include <cstdio>

Simulator::Simulator(const Options& options, QObject* parent) : QObject(parent), m_options(options)
{
}

bool Simulator::start(QString* error)
{
    for (int i = 0; i < m_options.addresses.size(); ++i) {
        const QHostAddress address = m_options.addresses[i];
        // The controllers are parented to the simulator, so they are deleted with it.
        auto* c = new Controller(m_options.seed + quint64(i), this);
        c->plant().setDeviceFailureRate(m_options.failureRate);
        // Stops at the first address that cannot be bound. Controllers bound before it stay in
        // m_controllers.
        if (!c->listen(address, m_options.port)) {
            *error = QStringLiteral("Port %1 auf %2 kann nicht geöffnet werden: %3")
                         .arg(m_options.port)
                         .arg(address.toString(), c->errorString());
            return false;
        }
        c->setAcceleration(m_options.acceleration);
        if (m_options.verbose) {
            const QByteArray tag = QByteArray::number(i + 1);
            connect(c, &Controller::commandReceived, this, [tag](const QByteArray& cmd) {
                std::fprintf(stderr, "%s < %s\n", tag.constData(), cmd.constData());
            });
            connect(c, &Controller::replySent, this, [tag](const QByteArray& reply) {
                std::fprintf(stderr, "%s > %s\n", tag.constData(), reply.constData());
            });
        }
        m_controllers.append(c);
    }
    for (const FaultPlan::Fault& f : m_options.faults)
        schedule(f);
    return true;
}

void Simulator::schedule(const FaultPlan::Fault& fault)
{
    QList<Controller*> targets;
    // Controller 0 means every strand; other numbers are 1-based. A number beyond the list
    // schedules nothing.
    if (fault.controller == 0)
        targets = m_controllers;
    else if (fault.controller <= m_controllers.size())
        targets.append(m_controllers[fault.controller - 1]);
    for (Controller* c : targets) {
        // Times count from the call to start(). With `c` as context, the timers are dropped if
        // that controller is destroyed first. A negative duration leaves the fault in place.
        QTimer::singleShot(fault.atMs, c, [c, fault] { FaultPlan::apply(*c, fault, true); });
        if (fault.durationMs >= 0) {
            QTimer::singleShot(fault.atMs + fault.durationMs, c,
                               [c, fault] { FaultPlan::apply(*c, fault, false); });
        }
    }
}
