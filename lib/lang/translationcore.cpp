/*
 * Holds the process's single translation state. That state is a directory of ".lng" files, the
 * languages found there (file names without the extension), the current language and its loaded
 * LanguageFile. The constructor registers the object in an atomic pointer that instance() and
 * loadMessageText read. Public methods lock m_stateLock; the *Locked helpers expect the lock to be
 * held already. A directory change rescans before selecting, because selection only accepts listed
 * languages.
 */
#include "translationcore.h"

#include <QDir>
#include <QMutexLocker>
#include <atomic>
#include <stdexcept>

namespace
{

std::atomic<TranslationCore*> g_instance{nullptr};

const QString kExtension = QStringLiteral(".lng");

QString withTrailingSlash(const QString& directory)
{
    return directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
}

} // namespace

const QString TranslationCore::kDefaultLanguage = QStringLiteral("1031");
const QString TranslationCore::kSingleInstanceText = QStringLiteral(
    "Core Multi Lang is single instance class. Please use GetCorePolyglot class function to "
    "obtain an instance.");

TranslationCore::TranslationCore()
{
    TranslationCore* expected = nullptr;
    // Fails when another core is registered; the throw leaves that core in place.
    if (!g_instance.compare_exchange_strong(expected, this))
        throw std::logic_error(kSingleInstanceText.toStdString());
    // Each call takes the lock itself. The scan comes first so "1031" can be found; without it,
    // the first listed language is chosen.
    SetLanguageDir(QDir::currentPath() + QStringLiteral("/Resource/"));
    SelectLanguage(kDefaultLanguage);
}

TranslationCore::~TranslationCore()
{
    TranslationCore* self = this;
    // Unregisters only if the pointer still names this object.
    g_instance.compare_exchange_strong(self, nullptr);
}

TranslationCore* TranslationCore::instance()
{
    return g_instance.load();
}

void TranslationCore::SetLanguageDir(const QString& directory)
{
    QMutexLocker lock(&m_stateLock);
    // An empty directory keeps m_dir but rescans it. The same directory in other letter case
    // returns without any rescan.
    if (!directory.isEmpty()) {
        const QString normalised = withTrailingSlash(directory);
        if (normalised.compare(m_dir, Qt::CaseInsensitive) == 0)
            return;
        m_dir = normalised;
    }
    rescanLocked();
    // The current language's file now comes from the new directory, or the language is gone.
    const QString keep = m_current;
    m_current.clear();
    m_file.clear();
    // The kept language must still be listed. Otherwise the empty text makes selectLocked take the
    // first language.
    selectLocked(m_languages.contains(keep, Qt::CaseInsensitive) ? keep : QString());
}

void TranslationCore::SelectLanguage(const QString& language)
{
    QMutexLocker lock(&m_stateLock);
    selectLocked(language);
}

bool TranslationCore::TranslateMessage(int identifier, QString& text) const
{
    QMutexLocker lock(&m_stateLock);
    // With no language loaded, every lookup fails and callers use their built-in text.
    return m_file.isLoaded() && m_file.find(identifier, text);
}

QString TranslationCore::languageDir() const
{
    QMutexLocker lock(&m_stateLock);
    return m_dir;
}

QStringList TranslationCore::availableLanguages() const
{
    QMutexLocker lock(&m_stateLock);
    return m_languages;
}

QString TranslationCore::currentLanguage() const
{
    QMutexLocker lock(&m_stateLock);
    return m_current;
}

void TranslationCore::rescanLocked()
{
    m_languages.clear();
    m_fileNames.clear();
    // Sorted by name, as the Windows file system lists them; the extension in any letter case.
    const QStringList files =
        QDir(m_dir).entryList({QStringLiteral("*") + kExtension}, QDir::Files | QDir::Readable,
                              QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files) {
        const QString base = name.left(name.size() - kExtension.size());
        // A file named only ".lng" has no language name and is skipped.
        if (base.isEmpty())
            continue;
        m_languages.append(base);
        m_fileNames.append(name);
    }
}

void TranslationCore::selectLocked(const QString& language)
{
    // An unlisted language is ignored and the current one stays. An empty request clears the
    // current language, but the next step picks the first listed one. So no language is current
    // only when none exist.
    if (language.compare(m_current, Qt::CaseInsensitive) != 0 &&
        (language.isEmpty() || m_languages.contains(language, Qt::CaseInsensitive)))
        makeCurrentLocked(language);
    if (m_current.isEmpty() && !m_languages.isEmpty())
        makeCurrentLocked(m_languages.first());
}

void TranslationCore::makeCurrentLocked(const QString& language)
{
    m_file.clear();
    m_current.clear();
    if (language.isEmpty())
        return;
    // The search recovers the listed spelling and its file name at the same index. m_current takes
    // that spelling rather than the argument's.
    qsizetype index = 0;
    while (index < m_languages.size() &&
           m_languages.at(index).compare(language, Qt::CaseInsensitive) != 0)
        ++index;
    if (index == m_languages.size())
        return;
    m_current = m_languages.at(index);
    // If reading fails, m_current is still set but nothing is loaded, so lookups return false.
    m_file.load(m_dir + m_fileNames.at(index));
}

QString loadMessageText(int identifier, const QString& builtIn)
{
    QString text;
    // The pointer is read without the lock; TranslateMessage then locks the core's state.
    if (TranslationCore* core = TranslationCore::instance())
        if (core->TranslateMessage(identifier, text))
            return text;
    return builtIn;
}
