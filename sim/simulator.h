#pragma once

#include "faultplan.h"

#include <QHostAddress>
#include <QList>
#include <QObject>

class Controller;

// The controllers of a whole plant as kelmsim serves them, with the fault plan on timers.
class Simulator : public QObject
{
    Q_OBJECT
public:
    struct Options {
        QList<QHostAddress> addresses;
        quint16 port = 1209;
        double acceleration = 1;
        quint64 seed = 1;
        double failureRate = 0;
        bool verbose = false;
        QVector<FaultPlan::Fault> faults;
    };

    explicit Simulator(const Options& options, QObject* parent = nullptr);

    // Binds every controller; on failure names the address that could not be bound.
    bool start(QString* error);
    QList<Controller*> controllers() const { return m_controllers; }

private:
    void schedule(const FaultPlan::Fault& fault);

    Options m_options;
    QList<Controller*> m_controllers;
};
