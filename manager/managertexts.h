#pragma once
// Every message text that kelmmanager shows, numbered, in one table. The numbers are the keys of
// the language files in "Resource"; a language file that holds a number replaces the text.
#include <QString>
#include <QVector>

enum class ManagerTextId : int {
    DeleteOrderQuestion = 101,             // question before an order is deleted (default No)
    GeneratorConfigNotOnModulePlace = 102, // refused generator configuration or strand entry
    EndChildProgramsQuestion = 103,        // launcher closes while child programs run
    RecordNotInserted = 104,               // commit after posting an order failed
    DatabaseOpenFailed = 105,              // %1: the database client's message
    OrdersNotRead = 106,                   // %1: the database client's message
    OrderNumberExists = 107,               // %1: the order number a new order would repeat
    NoDatabaseConnection = 108,            // the program runs without database
};

struct ManagerTextEntry {
    ManagerTextId id;
    QString builtIn; // German; "<BR>" breaks the line
};

const QVector<ManagerTextEntry>& managerTexts();
// The text of the current language file, else the built-in one.
QString managerText(ManagerTextId id);
