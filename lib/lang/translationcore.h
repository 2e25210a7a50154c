#pragma once
// Replaces built-in message texts by the texts of a language file. One instance per process,
// created at program start; the language directory is "Resource" below the working directory.
#include "languagefile.h"

#include <QMutex>
#include <QString>
#include <QStringList>

class TranslationCore
{
public:
    static const QString kDefaultLanguage; // "1031", German
    static const QString kSingleInstanceText;

    // Throws std::logic_error with kSingleInstanceText when a core already exists.
    TranslationCore();
    ~TranslationCore();
    TranslationCore(const TranslationCore&) = delete;
    TranslationCore& operator=(const TranslationCore&) = delete;

    static TranslationCore* instance(); // nullptr when the program has no core

    void SetLanguageDir(const QString& directory);
    void SelectLanguage(const QString& language);
    // The text of the language file for this identifier; false when it has none.
    bool TranslateMessage(int identifier, QString& text) const;

    QString languageDir() const;
    QStringList availableLanguages() const;
    QString currentLanguage() const;

private:
    void rescanLocked();
    void selectLocked(const QString& language);
    void makeCurrentLocked(const QString& language);

    mutable QMutex m_stateLock;
    QString m_dir; // always ends in "/"
    QStringList m_languages;
    QStringList m_fileNames; // file name of each available language, same order
    QString m_current;
    LanguageFile m_file;
};

// Every lookup of a built-in message text goes through here: the language file's text when the
// program has a core and the file holds one, else the built-in text.
QString loadMessageText(int identifier, const QString& builtIn);
