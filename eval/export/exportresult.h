#pragma once
#include <QString>
#include <functional>

// Called with the number of records written so far (0 before the first); false stops the
// export, which then leaves no file behind.
using ExportProgress = std::function<bool(int records)>;

// Outcome of one export: the file written or the operator's message why not.
struct ExportResult {
    bool ok = false;
    bool cancelled = false;
    QString fileName;
    int records = 0;
    QString error; // German, for the operator
};
