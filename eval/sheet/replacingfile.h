#pragma once

#include <QFile>

// A file written under a temporary name beside its target and renamed over the target only
// when complete, so a failed or abandoned export never leaves a half-written file and never
// destroys the previous one. Unlike QSaveFile it does not force the data to disk on commit:
// an export is not worth the wait of a disk flush.
class ReplacingFile : public QFile
{
public:
    explicit ReplacingFile(const QString& target);
    ~ReplacingFile() override;

    // Creates the temporary file for writing.
    bool begin();
    // Closes it and moves it over the target. False with errorString() on failure.
    bool commit();
    // Closes and removes the temporary file.
    void cancelWriting();

    QString targetName() const { return m_target; }

    // The operator's message for an export that could not be written.
    static QString failureText(const QString& fileName, const QString& detail);

private:
    QString m_target;
};
