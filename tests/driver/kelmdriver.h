#pragma once

#include <QGenericPlugin>

// Loaded into any of our programs by QT_QPA_GENERIC_PLUGINS=kelmdriver; starts a Driver when
// KELM_DRIVER_DIR names a directory.
class KelmDriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "kelmdriver.json")

public:
    QObject* create(const QString& key, const QString& parameters) override;
};
