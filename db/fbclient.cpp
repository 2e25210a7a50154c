/*
 * Loads the Firebird client shared library at most once per process and keeps its master interface
 * for all later calls. load holds a mutex, returns the cached instance if there is one, and
 * otherwise tries the preferred file, then the system library, resolving fb_get_master_interface.
 * errorText formats a failed status through the utility interface and decodes it from CP1252.
 */
#include "fbclient.h"

#include "cp1252.h"
#include "dberror.h"
#include "firebirdenvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <dlfcn.h>
#include <firebird/Interface.h>

namespace
{
FbClient* g_client = nullptr;
QMutex g_mutex;
} // namespace

FbClient& FbClient::load(const QString& preferredPath)
{
    QMutexLocker lock(&g_mutex);
    if (g_client)
        return *g_client;
    prepareFirebirdEnvironment();
    using GetMaster = Firebird::IMaster* (*)();
    auto open = [](const QString& path, QString& error) -> GetMaster {
        // RTLD_NOW resolves every symbol at load time, so a broken library fails here; RTLD_GLOBAL
        // exposes its symbols to libraries loaded later.
        void* lib = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_GLOBAL);
        if (!lib) {
            error = QString::fromLocal8Bit(dlerror());
            return nullptr;
        }
        auto get = reinterpret_cast<GetMaster>(dlsym(lib, "fb_get_master_interface"));
        if (!get) {
            error = path + QStringLiteral(" ist kein Firebird-Client");
            dlclose(lib);
        }
        return get;
    };
    QString path = QStringLiteral("libfbclient.so.2");
    QString error;
    GetMaster get = nullptr;
    // A file that is no client library falls back to the system's, like a missing one.
    if (!preferredPath.isEmpty() && QFileInfo(preferredPath).isFile()) {
        path = QFileInfo(preferredPath).absoluteFilePath();
        get = open(path, error);
        // The second attempt overwrites error, so a thrown message describes the system library.
        if (!get)
            path = QStringLiteral("libfbclient.so.2");
    }
    if (!get)
        get = open(path, error);
    if (!get)
        throw DbError(QStringLiteral("Firebird-Client nicht ladbar: %1").arg(error));
    // Nothing here deletes the instance or closes the library, so the master pointer stays usable
    // for the rest of the process.
    auto* client = new FbClient;
    client->m_master = get();
    client->m_path = path;
    g_client = client;
    return *client;
}

bool FbClient::loaded()
{
    QMutexLocker lock(&g_mutex);
    return g_client != nullptr;
}

QString FbClient::errorText(Firebird::IStatus* status) const
{
    char buffer[2048];
    m_master->getUtilInterface()->formatStatus(buffer, sizeof buffer, status);
    // qstrnlen bounds the length to the buffer even if formatStatus left no terminating NUL.
    return fromCp1252(
        QByteArray::fromRawData(buffer, static_cast<int>(qstrnlen(buffer, sizeof buffer))));
}
