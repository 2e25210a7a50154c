#pragma once
// Texts of the controller's event codes (stored with every record) and error numbers (status
// and error replies), over the configurable tables of the data module.
#include <QString>
#include <QStringList>

QString EventTextOf(int code, bool moduleStation, const QStringList& eventTable);
QString ErrorTextOf(int number, const QStringList& errorTable);
