/*
 * Builds a version-3 compound file around data sectors the caller has already placed. Stream
 * sectors are written through appendSectors, each stream is registered with its runs or its bytes,
 * and finish lays out the mini stream, mini FAT, directory, FAT and DIFAT after the data, then
 * writes the header at byte 0. Each run of sectors is remembered with what its last sector points
 * to, and the FAT is generated from those runs sorted by start. A write failure sets a sticky
 * flag, so later writes are skipped and finish returns false.
 */
#include "compoundfile.h"

#include "biffbytes.h"

#include <QIODevice>
#include <algorithm>

using namespace biffbytes;

namespace
{

constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 NoStream = 0xFFFFFFFF;
// A FAT sector holds 128 four-byte entries.
constexpr int EntriesPerFatSector = CompoundFile::SectorSize / 4;
// The header itself holds the numbers of the first 109 FAT sectors.
constexpr int HeaderDifatEntries = 109;
constexpr int DirEntrySize = 128;

// Directory order: shorter names first, then by upper-cased code units.
bool nameLess(const QString& a, const QString& b)
{
    // "Book" sorts before "Workbook" by length alone; names of equal length compare upper-cased.
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

} // namespace

CompoundFile::CompoundFile(QIODevice* device, quint32 reservedSectors)
    : m_device(device), m_nextSector(reservedSectors)
{
}

bool CompoundFile::writeAt(quint32 sector, const QByteArray& data)
{
    // One is added because the header fills the first 512 bytes: sector 0 is at byte 512 and
    // sector 3 at byte 2048.
    const qint64 pos = qint64(sector + 1) * SectorSize;
    // Once a write has failed, no later write is tried.
    if (m_failed || !m_device->seek(pos) || m_device->write(data) != data.size())
        m_failed = true;
    return !m_failed;
}

CompoundFile::SectorRun CompoundFile::appendSectors(const QByteArray& data)
{
    // A run starts at the next free sector; empty data gives a run of count 0 and writes nothing.
    SectorRun run{m_nextSector, sectorsFor(quint64(data.size()))};
    if (run.count == 0)
        return run;
    QByteArray padded = data;
    // Zero-padded to whole sectors: 1000 bytes take 2 sectors and 24 padding bytes.
    padded.append(QByteArray(qsizetype(run.count) * SectorSize - data.size(), '\0'));
    writeAt(run.first, padded);
    // The next free sector advances even when the write failed, so the layout stays consistent.
    m_nextSector += run.count;
    return run;
}

void CompoundFile::addChain(const QList<SectorRun>& runs)
{
    // Links one stream's runs: each non-empty run's last sector points to the first sector of the
    // next non-empty run, the final one to EndOfChain. Example: runs {5,3}, {0,0}, {20,2} give
    // 5..7 pointing to 20 and 20..21 ending the chain.
    for (int i = 0; i < runs.size(); ++i) {
        if (runs[i].count == 0)
            continue;
        quint32 next = EndOfChain;
        for (int j = i + 1; j < runs.size(); ++j) {
            if (runs[j].count > 0) {
                next = runs[j].first;
                break;
            }
        }
        m_runs.append({runs[i].first, runs[i].count, Kind::Chain, next});
    }
}

void CompoundFile::addStream(const QString& name, quint64 size, const QList<SectorRun>& runs)
{
    // Type 2 is a stream; its start is the first sector of the first non-empty run, or EndOfChain
    // when every run is empty.
    Entry e{name, 2, EndOfChain, size, {}, runs};
    for (const SectorRun& r : runs) {
        if (r.count > 0) {
            e.start = r.first;
            break;
        }
    }
    addChain(runs);
    m_entries.append(e);
}

void CompoundFile::addSmallStream(const QString& name, const QByteArray& data)
{
    // The start is filled in by finish when the mini stream is laid out.
    m_entries.append({name, 2, EndOfChain, quint64(data.size()), data, {}});
}

QByteArray CompoundFile::directoryEntry(const Entry& e, quint32 left, quint32 right,
                                        quint32 child) const
{
    QByteArray b;
    b.reserve(DirEntrySize);
    // At most 31 UTF-16 units, so the terminating zero fits in the 64-byte name field.
    const QString name = e.name.left(31);
    putUtf16(b, name.constData(), name.size());
    b.append(QByteArray(64 - b.size(), '\0'));
    // The name length in bytes counts the terminating zero: "Workbook" gives 18; unused entries
    // (type 0) give 0.
    put16(b, quint16(e.type == 0 ? 0 : (name.size() + 1) * 2));
    put8(b, e.type);
    put8(b, 1); // black: a plain binary tree is a valid red-black tree when all nodes are black
    put32(b, left);
    put32(b, right);
    put32(b, child);
    b.append(QByteArray(16 + 4 + 8 + 8, '\0')); // class id, state bits, times
    // Unused entries get start 0; others their first sector, or mini sector for small streams.
    put32(b, e.type == 0 ? 0 : e.start);
    put64(b, e.size);
    return b;
}

quint32 CompoundFile::buildTree(QList<int>& order, int lo, int hi, QList<quint32>& left,
                                QList<quint32>& right) const
{
    if (lo >= hi)
        return NoStream;
    // The middle of the sorted range becomes the subtree root and each half recurses, so the tree
    // stays balanced. Example with sorted ids [2,1,3]: 1 is the root, 2 its left and 3 its right
    // child.
    const int mid = (lo + hi) / 2;
    const int id = order[mid];
    left[id] = buildTree(order, lo, mid, left, right);
    right[id] = buildTree(order, mid + 1, hi, left, right);
    return quint32(id);
}

bool CompoundFile::finish()
{
    // Mini stream: small streams in 64-byte sectors, each chained contiguously.
    QByteArray mini;
    QByteArray miniFat;
    for (Entry& e : m_entries) {
        // Only entries added by addSmallStream with data go here; an empty small stream keeps
        // start EndOfChain and size 0.
        if (!e.runs.isEmpty() || e.small.isEmpty())
            continue;
        // The mini stream always grows by whole 64-byte sectors: a first stream of 100 bytes takes
        // mini sectors 0 and 1, the next starts at 2.
        const quint32 first = quint32(mini.size() / MiniSectorSize);
        const quint32 count = quint32((e.small.size() + MiniSectorSize - 1) / MiniSectorSize);
        mini.append(e.small);
        mini.append(QByteArray(qsizetype(count) * MiniSectorSize - e.small.size(), '\0'));
        for (quint32 i = 0; i < count; ++i)
            put32(miniFat, i + 1 < count ? first + i + 1 : EndOfChain);
        e.start = first;
    }
    // Type 5 is the root; its size is the mini stream's length and its start the mini stream's
    // first sector.
    Entry root{QStringLiteral("Root Entry"), 5, EndOfChain, quint64(mini.size()), {}, {}};
    if (!mini.isEmpty()) {
        const SectorRun run = appendSectors(mini);
        addChain({run});
        root.start = run.first;
    }
    quint32 miniFatStart = EndOfChain;
    quint32 miniFatSectors = 0;
    if (!miniFat.isEmpty()) {
        // Padded with FreeSect entries to a whole sector.
        while (miniFat.size() % SectorSize != 0)
            put32(miniFat, FreeSect);
        const SectorRun run = appendSectors(miniFat);
        addChain({run});
        miniFatStart = run.first;
        miniFatSectors = run.count;
    }

    // Directory: root first, its children as a balanced binary search tree.
    const int n = int(m_entries.size());
    QList<int> order;
    // Entries get ids 1..n, because id 0 is the root.
    for (int i = 1; i <= n; ++i)
        order.append(i);
    std::sort(order.begin(), order.end(), [this](int a, int b) {
        return nameLess(m_entries[a - 1].name, m_entries[b - 1].name);
    });
    // Slot 0 belongs to the root and stays unused here.
    QList<quint32> left(n + 1, NoStream), right(n + 1, NoStream);
    const quint32 rootChild = buildTree(order, 0, n, left, right);
    QByteArray dir = directoryEntry(root, NoStream, NoStream, rootChild);
    for (int i = 1; i <= n; ++i)
        dir.append(directoryEntry(m_entries[i - 1], left[i], right[i], NoStream));
    const Entry unused{{}, 0, 0, 0, {}, {}};
    // A sector holds four 128-byte entries; the rest of the last directory sector is filled with
    // unused entries.
    while (dir.size() % SectorSize != 0)
        dir.append(directoryEntry(unused, NoStream, NoStream, NoStream));
    const SectorRun dirRun = appendSectors(dir);
    addChain({dirRun});

    // FAT and DIFAT sectors cover themselves too, so their counts are found by iteration.
    const quint32 dataSectors = m_nextSector;
    quint32 fatCount = 0;
    quint32 difatCount = 0;
    for (;;) {
        const quint64 total = quint64(dataSectors) + fatCount + difatCount;
        // Repeats until both counts stop changing. Example: 1000 data sectors give 8 FAT sectors;
        // 1008 still give 8, so it stops. Above 109 FAT sectors, each DIFAT sector lists 127 more.
        const auto f = quint32((total + EntriesPerFatSector - 1) / EntriesPerFatSector);
        const quint32 d =
            f > HeaderDifatEntries
                ? (f - HeaderDifatEntries + EntriesPerFatSector - 2) / (EntriesPerFatSector - 1)
                : 0;
        if (f == fatCount && d == difatCount)
            break;
        fatCount = f;
        difatCount = d;
    }
    const quint32 fatFirst = dataSectors;
    const quint32 difatFirst = dataSectors + fatCount;
    // FAT sectors follow the data directly, DIFAT sectors follow the FAT.
    m_runs.append({fatFirst, fatCount, Kind::FatSector, 0});
    if (difatCount > 0)
        m_runs.append({difatFirst, difatCount, Kind::DifatSector, 0});
    // Sorted by start, so the pass below advances a single index over the runs.
    std::sort(m_runs.begin(), m_runs.end(),
              [](const Run& a, const Run& b) { return a.first < b.first; });

    // FAT, one sector at a time, so the tables of a large file never sit in memory at once.
    const quint32 total = difatFirst + difatCount;
    int runIndex = 0;
    QByteArray sector;
    // Every slot of every FAT sector is written; slots at or beyond the last used sector stay
    // FreeSect.
    for (quint32 s = 0; s < quint32(fatCount) * EntriesPerFatSector; ++s) {
        // Skips the runs that end at or before sector s.
        while (runIndex < m_runs.size() && m_runs[runIndex].first + m_runs[runIndex].count <= s)
            ++runIndex;
        quint32 value = FreeSect;
        // A sector inside no registered run stays FreeSect.
        if (s < total && runIndex < m_runs.size() && m_runs[runIndex].first <= s) {
            const Run& r = m_runs[runIndex];
            if (r.kind == Kind::FatSector)
                value = FatSect;
            else if (r.kind == Kind::DifatSector)
                value = DifSect;
            else
                value = s + 1 < r.first + r.count ? s + 1 : r.next;
        }
        put32(sector, value);
        if (sector.size() == SectorSize) {
            // Sector s's entry lies in FAT sector s / 128.
            writeAt(fatFirst + s / EntriesPerFatSector, sector);
            sector.clear();
        }
    }

    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    for (quint32 d = 0; d < difatCount; ++d) {
        QByteArray b;
        for (int i = 0; i < EntriesPerFatSector - 1; ++i) {
            // DIFAT sector d lists FAT sectors from index 109 + d * 127 on.
            const quint64 fatIndex =
                HeaderDifatEntries + quint64(d) * (EntriesPerFatSector - 1) + quint64(i);
            put32(b, fatIndex < fatCount ? fatFirst + quint32(fatIndex) : FreeSect);
        }
        put32(b, d + 1 < difatCount ? difatFirst + d + 1 : EndOfChain);
        writeAt(difatFirst + d, b);
    }

    QByteArray h;
    h.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    h.append(QByteArray(16, '\0'));
    put16(h, 0x003E); // minor version
    put16(h, 0x0003); // major version 3: 512-byte sectors
    put16(h, 0xFFFE); // byte order mark
    put16(h, 9);      // sector shift
    put16(h, 6);      // mini sector shift
    h.append(QByteArray(6, '\0'));
    put32(h, 0); // directory sector count, always 0 in version 3
    put32(h, fatCount);
    put32(h, dirRun.first);
    put32(h, 0);
    put32(h, MiniStreamCutoff);
    put32(h, miniFatStart);
    put32(h, miniFatSectors);
    put32(h, difatCount > 0 ? difatFirst : EndOfChain);
    put32(h, difatCount);
    // The first 109 FAT sector numbers go into the header; unused slots get FreeSect.
    for (int i = 0; i < HeaderDifatEntries; ++i)
        put32(h, quint32(i) < fatCount ? fatFirst + quint32(i) : FreeSect);
    // The header goes last because it needs counts and positions known only now.
    if (m_failed || !m_device->seek(0) || m_device->write(h) != h.size())
        m_failed = true;
    return !m_failed;
}
