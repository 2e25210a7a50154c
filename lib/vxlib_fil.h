#pragma once
#include <QString>

bool DeleteFileRetry(const QString& path);
bool CopyFileExpand(const QString& source, const QString& target);
// Processes pending events while it waits (handlers run nested); sleeps briefly between
// rounds instead of spinning.
void WaitMs(int ms);
