#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// Writes the container of a ".xls" file: a compound file (version 3, 512-byte sectors) with
// streams in the root storage. Large streams may be streamed into the file by the caller
// before the container is finished; the tables (mini stream, directory, FAT, DIFAT, header)
// are laid out at the end, so the caller never holds a large stream in memory.
class CompoundFile
{
public:
    static constexpr int SectorSize = 512;
    static constexpr int MiniSectorSize = 64;
    static constexpr quint32 MiniStreamCutoff = 4096;

    struct SectorRun {
        quint32 first = 0;
        quint32 count = 0;
    };

    // `device` is open for writing and seekable. Sectors [0, reservedSectors) are data the
    // caller has written (or is writing) at byte 512 onwards; appends start after them.
    CompoundFile(QIODevice* device, quint32 reservedSectors);

    // Writes `data` into whole sectors after everything appended so far.
    SectorRun appendSectors(const QByteArray& data);
    // A stream of `size` bytes held, in this order, by the given sector runs (size >= 4096).
    void addStream(const QString& name, quint64 size, const QList<SectorRun>& runs);
    // A stream below 4096 bytes; it goes into the mini stream.
    void addSmallStream(const QString& name, const QByteArray& data);

    // Writes mini stream, directory, allocation tables and header. False on a write error.
    bool finish();

    // Sectors needed by `bytes` of data.
    static quint32 sectorsFor(quint64 bytes)
    {
        return quint32((bytes + SectorSize - 1) / SectorSize);
    }

private:
    enum class Kind { Chain, FatSector, DifatSector };
    struct Run {
        quint32 first;
        quint32 count;
        Kind kind;
        quint32 next; // what the run's last sector points to
    };
    struct Entry {
        QString name;
        quint8 type;
        quint32 start;
        quint64 size;
        QByteArray small;
        QList<SectorRun> runs;
    };

    void addChain(const QList<SectorRun>& runs);
    bool writeAt(quint32 sector, const QByteArray& data);
    QByteArray directoryEntry(const Entry& e, quint32 left, quint32 right, quint32 child) const;
    quint32 buildTree(QList<int>& order, int lo, int hi, QList<quint32>& left,
                      QList<quint32>& right) const;

    QIODevice* m_device;
    quint32 m_nextSector;
    QList<Run> m_runs;
    QList<Entry> m_entries;
    bool m_failed = false;
};
