/*
 * Keeps a cached, filterable, editable copy of a select's rows read through FbStatement in a
 * shared FbTransaction. m_rows holds every fetched row, m_visible holds the indexes of those
 * passing the filter, and m_current is a position in m_visible. Reading runs startReading then
 * fetchRows. The open cursor is registered with the transaction so that its end, or a 2 s idle
 * commit, closes it through suspendCursor; resumeReading later reopens it and skips the rows
 * already read. Edits go into m_buffer beside the read values in m_old; post binds both into the
 * insert or update statement, re-reads the row and commits through commitAfterChange.
 */
#include "dataset.h"

#include "dberror.h"
#include "fbdatabase.h"
#include "fbtransaction.h"

#include <algorithm>

namespace
{
// Empty or blank SQL leaves the statement null. Then startReading throws, post and remove throw,
// and refreshRow does nothing.
std::unique_ptr<FbStatement> makeStatement(FbDatabase& db, const QString& sql)
{
    if (sql.trimmed().isEmpty())
        return nullptr;
    return std::make_unique<FbStatement>(db, sql);
}
} // namespace

Dataset::Dataset(FbDatabase& db, FbTransaction& tra, QObject* parent)
    : QObject(parent), m_db(db), m_tra(tra)
{
    // A cursor kept open holds its transaction, and with it the database's garbage collection.
    m_idle.setSingleShot(true);
    m_idle.setInterval(2000);
    // Closes the cursor before committing, so no cursor is left in the ended transaction.
    // m_complete stays false, so the next fetch resumes through resumeReading.
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (!m_cursorOpen)
            return;
        suspendCursor();
        try {
            m_tra.commit();
        } catch (const DbError&) {
            m_tra.rollback();
        }
    });
}

Dataset::~Dataset()
{
    // Keeps the transaction from calling suspendCursor on a destroyed dataset.
    m_tra.removeCursorOwner(this);
}

void Dataset::setSelectSql(const QString& sql)
{
    m_select = makeStatement(m_db, sql);
}

void Dataset::setInsertSql(const QString& sql)
{
    m_insert = makeStatement(m_db, sql);
}

void Dataset::setUpdateSql(const QString& sql)
{
    m_update = makeStatement(m_db, sql);
}

void Dataset::setDeleteSql(const QString& sql)
{
    m_delete = makeStatement(m_db, sql);
}

void Dataset::setRefreshSql(const QString& sql)
{
    m_refresh = makeStatement(m_db, sql);
}

void Dataset::setParam(const QString& name, const QVariant& value)
{
    // Names are stored in upper case, so setParam("id") and param("ID") reach the same entry.
    m_params.insert(name.toUpper(), value);
}

QVariant Dataset::param(const QString& name) const
{
    return m_params.value(name.toUpper());
}

void Dataset::setState(State s)
{
    // No stateChanged is emitted when the state is unchanged.
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

// Linear search comparing against the upper-cased name, so it matches only column names held in
// upper case.
int Dataset::fieldIndex(const QString& name) const
{
    const QString key = name.toUpper();
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i] == key)
            return i;
    }
    return -1;
}

void Dataset::bind(FbStatement& st, const QVector<QVariant>& row, const QVector<QVariant>& old)
{
    if (!st.prepared())
        st.prepare();
    for (const QString& name : st.paramNames()) {
        // ":OLD_ID" takes ID from old. If no field named after the prefix exists, the whole name
        // is looked up as a field and then as a parameter. Fields win over parameters of the same
        // name.
        if (name.startsWith(QLatin1String("OLD_"))) {
            const int i = fieldIndex(name.mid(4));
            if (i >= 0) {
                st.setParam(name, old.value(i));
                continue;
            }
        }
        const int i = fieldIndex(name);
        st.setParam(name, i >= 0 ? row.value(i) : m_params.value(name));
    }
}

void Dataset::startReading()
{
    if (!m_select)
        throw DbError(QStringLiteral("Keine Abfrage festgelegt"));
    // Any earlier cursor is closed before the select is reopened.
    endCursor();
    try {
        if (!m_select->prepared())
            m_select->prepare();
        for (const QString& name : m_select->paramNames())
            m_select->setParam(name, m_params.value(name));
        m_select->open(m_tra);
    } catch (...) {
        // On failure the select is closed and the transaction rolled back before the error goes
        // on.
        m_select->close();
        m_tra.rollback();
        throw;
    }
    QStringList fields;
    for (const FbColumn& c : m_select->columns())
        fields.append(c.name);
    // Field names and read counters are replaced only after the cursor opened.
    m_fields = fields;
    m_cursorOpen = true;
    m_complete = false;
    m_readCount = 0;
    m_lastRead.clear();
    // When the transaction ends it calls suspendCursor, which closes the cursor without
    // unregistering.
    m_tra.addCursorOwner(this, [this] { suspendCursor(); });
}

// Unlike suspendCursor, this also unregisters from the transaction; neither changes m_complete.
void Dataset::endCursor()
{
    m_idle.stop();
    if (!m_cursorOpen)
        return;
    m_cursorOpen = false;
    m_tra.removeCursorOwner(this);
    if (m_select)
        m_select->close();
}

void Dataset::suspendCursor()
{
    // Called while the transaction ends: reading resumes later in a new one.
    m_idle.stop();
    if (!m_cursorOpen)
        return;
    m_cursorOpen = false;
    if (m_select)
        m_select->close();
}

void Dataset::resumeReading()
{
    // These are saved because startReading resets m_readCount and m_lastRead.
    const int done = m_readCount;
    const QVector<QVariant> last = m_lastRead;
    startReading();
    QVector<QVariant> row;
    bool same = true;
    try {
        // Skips the rows read before and compares the last of them with m_lastRead. With done = 3,
        // three fetches are made and the third row is compared; a fetch returning false first
        // means the rows differ.
        for (int i = 0; i < done && same; ++i) {
            same = m_select->fetch();
            if (same && i == done - 1) {
                m_select->readRow(row);
                same = row == last;
            }
        }
    } catch (...) {
        endCursor();
        m_tra.rollback();
        m_complete = true;
        throw;
    }
    // Restores the counters cleared by startReading.
    m_readCount = done;
    m_lastRead = last;
    // When the rows match, the reopened cursor stands right after them and fetching goes on from
    // there.
    if (same || isEditing())
        return; // an edited row stays where it is until the next refresh
    // Rows were added or removed before the place where reading stopped: read again up to
    // there, keeping the current row.
    const int keyIndex = fieldIndex(m_keyField);
    // When re-reading, the current row is kept by its key value if it is still among the rows, and
    // otherwise by its old position.
    const QVariant key = keyIndex >= 0 ? value(keyIndex) : QVariant();
    const int oldPos = m_current;
    startReading();
    m_rows.clear();
    fetchRows(done, false);
    rebuildVisible(rowOfKey(key), oldPos);
}

void Dataset::fetchRows(int count, bool notify)
{
    // A count of 0, or a select already read to its end, reads nothing; a negative count reads
    // until the select is exhausted.
    if (m_complete || count == 0)
        return;
    if (!m_cursorOpen)
        resumeReading();
    QVector<QVector<QVariant>> rows;
    bool exhausted = false;
    try {
        QVector<QVariant> row;
        while (count < 0 || rows.size() < count) {
            if (!m_select->fetch()) {
                exhausted = true;
                break;
            }
            m_select->readRow(row);
            rows.append(row);
        }
        // At the end of the rows the cursor is closed and unregistered, then the transaction is
        // committed.
        if (exhausted) {
            endCursor();
            m_tra.commit();
        }
    } catch (...) {
        endCursor();
        m_tra.rollback();
        m_complete = true;
        throw;
    }
    // m_readCount also counts rows the filter hides, because resumeReading skips select rows, not
    // visible ones.
    m_readCount += rows.size();
    if (!rows.isEmpty())
        m_lastRead = rows.last();
    m_complete = exhausted;
    // While more rows remain, the idle timer restarts and ends the open cursor after 2 s without a
    // fetch.
    if (!exhausted)
        m_idle.start();
    // New visible rows occupy first to first + passing − 1: with 100 visible and 5 passing,
    // positions 100 to 104.
    int passing = 0;
    for (const auto& r : rows)
        passing += passes(r) ? 1 : 0;
    const int first = m_visible.size();
    if (notify && passing > 0)
        emit rowsAboutToBeFetched(first, first + passing - 1);
    for (auto& r : rows) {
        if (passes(r))
            m_visible.append(m_rows.size());
        m_rows.append(std::move(r));
    }
    if (notify && passing > 0) {
        emit rowsFetched(first, first + passing - 1);
        // The first visible row to arrive in an empty dataset becomes current.
        if (m_current < 0) {
            m_current = 0;
            emit dataChanged(QString());
        }
    }
}

void Dataset::fetchMore()
{
    fetchRows(m_fetchBatch, true);
}

void Dataset::fetchAll()
{
    fetchRows(-1, true);
}

// Returns an index into m_rows, not m_visible. There is no match without a key field or with an
// invalid key.
int Dataset::rowOfKey(const QVariant& key) const
{
    const int keyIndex = fieldIndex(m_keyField);
    if (keyIndex < 0 || !key.isValid())
        return -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].value(keyIndex) == key)
            return i;
    }
    return -1;
}

// With the filter off every row passes; with an unknown filter field no row passes.
bool Dataset::passes(const QVector<QVariant>& row) const
{
    if (!m_filtered)
        return true;
    const int i = fieldIndex(m_filterField);
    if (i < 0)
        return false;
    return row.value(i).toString().compare(m_filterValue, Qt::CaseInsensitive) == 0;
}

// keepRow is an m_rows index, and fallback is a visible position clamped to the rows shown.
// Fallback 7 with 5 visible rows gives position 4, and no visible rows leave m_current at -1.
void Dataset::rebuildVisible(int keepRow, int fallback)
{
    m_visible.clear();
    m_current = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (passes(m_rows[i])) {
            if (i == keepRow)
                m_current = m_visible.size();
            m_visible.append(i);
        }
    }
    if (m_current < 0 && !m_visible.isEmpty())
        m_current = std::clamp(fallback, 0, static_cast<int>(m_visible.size()) - 1);
    emit rowsReset();
    emit dataChanged(QString());
}

void Dataset::open()
{
    if (isOpen())
        close();
    startReading();
    m_rows.clear();
    // Signals are withheld here because rebuildVisible emits rowsReset afterwards.
    fetchRows(m_fetchBatch, false);
    setState(State::Browse);
    rebuildVisible(0);
}

void Dataset::close()
{
    endCursor();
    // Marking the select complete keeps canFetchMore false even when the dataset was not open.
    m_complete = true;
    if (!isOpen())
        return;
    m_rows.clear();
    m_visible.clear();
    m_current = -1;
    m_buffer.clear();
    m_old.clear();
    setState(State::Inactive);
    emit rowsReset();
}

void Dataset::refresh()
{
    if (!isOpen()) {
        open();
        return;
    }
    if (isEditing())
        cancel();
    const int keyIndex = fieldIndex(m_keyField);
    const QVariant key = keyIndex >= 0 ? value(keyIndex) : QVariant();
    const int oldPos = m_current;
    // Reads at least as many rows as were shown before: batch 100 after 250 rows read gives 250.
    const int wanted = std::max(m_fetchBatch, m_readCount);
    QVector<QVector<QVariant>> kept;
    // The old rows are swapped out so they can be put back if reading throws.
    std::swap(kept, m_rows);
    QVector<int> keptVisible;
    std::swap(keptVisible, m_visible);
    try {
        startReading();
        fetchRows(wanted, false);
        // The current row may have moved further down meanwhile.
        while (key.isValid() && rowOfKey(key) < 0 && !m_complete)
            fetchRows(m_fetchBatch, false);
    } catch (...) {
        m_rows = std::move(kept);
        m_visible = std::move(keptVisible);
        throw;
    }
    rebuildVisible(rowOfKey(key), oldPos);
}

// All rows are fetched first, so the move goes to the select's real last row.
bool Dataset::last()
{
    if (canFetchMore()) {
        if (isEditing())
            post();
        fetchAll();
    }
    return moveTo(recordCount() - 1);
}

bool Dataset::locate(const QString& field, const QVariant& value)
{
    const int f = fieldIndex(field);
    if (!isOpen() || f < 0)
        return false;
    // row is a visible position. At the end of the visible rows one batch is fetched; the search
    // stops when nothing more can be read or that batch added no visible row.
    for (int row = 0;; ++row) {
        if (row >= m_visible.size()) {
            if (!canFetchMore())
                return false;
            fetchMore();
            if (row >= m_visible.size())
                return false;
        }
        if (m_rows[m_visible[row]].value(f) == value)
            return moveTo(row);
    }
}

// r is the m_rows index of the current row. The re-read is committed, and any failure rolls back.
void Dataset::refreshCurrentRow()
{
    const int r = currentRow();
    if (r < 0 || isEditing())
        return;
    try {
        refreshRow(m_rows[r]);
        m_tra.commit();
    } catch (...) {
        m_tra.rollback();
        throw;
    }
    emit rowChanged(m_current);
    emit dataChanged(QString());
}

bool Dataset::moveTo(int row)
{
    // A pending edit is posted before fetching, and batches are read until the wanted position
    // exists or the rows run out.
    if (isOpen() && row >= m_visible.size() && canFetchMore()) {
        if (isEditing())
            post();
        while (row >= m_visible.size() && canFetchMore())
            fetchMore();
    }
    if (!isOpen() || row < 0 || row >= m_visible.size())
        return false;
    // Staying on the current row posts nothing and emits nothing.
    if (row == m_current)
        return true;
    if (isEditing())
        post();
    m_current = row;
    emit dataChanged(QString());
    return true;
}

// While editing, the buffer's values are returned. An unknown field gives index -1 and so an
// invalid QVariant, which is what isNull tests.
QVariant Dataset::value(int field) const
{
    if (isEditing())
        return m_buffer.value(field);
    const int r = currentRow();
    return r >= 0 ? m_rows[r].value(field) : QVariant();
}

QVariant Dataset::value(const QString& field) const
{
    return value(fieldIndex(field));
}

// row is a visible position; only the current row shows edited values.
QVariant Dataset::valueAt(int row, int field) const
{
    if (row < 0 || row >= m_visible.size())
        return QVariant();
    if (row == m_current && isEditing())
        return m_buffer.value(field);
    return m_rows[m_visible[row]].value(field);
}

void Dataset::setValue(const QString& field, const QVariant& value)
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("Feld %1 nicht gefunden").arg(field));
    // With auto-edit, writing a field in browse state starts editing first.
    if (m_state == State::Browse && m_autoEdit)
        edit();
    if (!isEditing())
        throw DbError(QStringLiteral("Datensatz ist nicht im Bearbeitungsmodus"));
    m_buffer[i] = value;
    emit rowChanged(m_current);
    emit dataChanged(m_fields[i]);
}

void Dataset::edit()
{
    if (isEditing())
        return;
    if (!isOpen() || currentRow() < 0)
        throw DbError(QStringLiteral("Kein Datensatz zum Bearbeiten"));
    // The buffer and the old values both start as copies of the row as read.
    m_buffer = m_rows[currentRow()];
    m_old = m_buffer;
    setState(State::Edit);
}

void Dataset::insert()
{
    if (!isOpen())
        throw DbError(QStringLiteral("Datenmenge ist nicht geöffnet"));
    if (isEditing())
        post();
    // The new row takes the current row's m_rows index, which moves the current row down by one.
    // With no current row, it goes after the last row.
    const int at = currentRow() >= 0 ? currentRow() : m_rows.size();
    m_buffer = QVector<QVariant>(m_fields.size());
    m_old = m_buffer;
    m_rows.insert(at, m_buffer);
    // The new row stays visible even when it does not pass the filter.
    m_visible.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (i == at || passes(m_rows[i])) {
            if (i == at)
                m_current = m_visible.size();
            m_visible.append(i);
        }
    }
    setState(State::Insert);
    emit rowsReset();
    emit dataChanged(QString());
}

void Dataset::refreshRow(QVector<QVariant>& row)
{
    if (!m_refresh)
        return;
    // The row is bound as both current and old values. Columns found by name overwrite the row; no
    // result row leaves it unchanged. Committing is left to the caller.
    bind(*m_refresh, row, row);
    m_refresh->open(m_tra);
    if (m_refresh->fetch()) {
        const QVector<FbColumn>& cols = m_refresh->columns();
        for (int c = 0; c < cols.size(); ++c) {
            const int i = fieldIndex(cols[c].name);
            if (i >= 0)
                row[i] = m_refresh->value(c);
        }
    }
    m_refresh->close();
}

void Dataset::commitAfterChange()
{
    // With a hook set, the hook must commit, since nothing here does.
    if (m_afterPost)
        m_afterPost(*this);
    else
        m_tra.commit();
}

void Dataset::post()
{
    if (!isEditing())
        return;
    // An insert binds the new row as its old values too, so :OLD_ parameters equal the new ones.
    FbStatement* st = m_state == State::Insert ? m_insert.get() : m_update.get();
    if (!st)
        throw DbError(QStringLiteral("Datenmenge ist nicht änderbar"));
    QVector<QVariant> row = m_buffer;
    try {
        bind(*st, row, m_state == State::Insert ? row : m_old);
        st->execute(m_tra);
        // Values the database assigned (INSERT ... RETURNING).
        const QVector<FbColumn>& out = st->columns();
        for (int c = 0; c < out.size(); ++c) {
            const int i = fieldIndex(out[c].name);
            if (i >= 0)
                row[i] = st->value(c);
        }
        refreshRow(row);
    } catch (...) {
        m_tra.rollback();
        throw;
    }
    // The cached row changes only after the statement and the re-read succeeded. On failure the
    // buffer and the edit state remain.
    const int r = currentRow();
    m_rows[r] = row;
    m_buffer.clear();
    m_old.clear();
    setState(State::Browse);
    emit rowChanged(m_current);
    emit dataChanged(QString());
    // Commit, or the hook, comes after the signals, so listeners already see the posted row.
    commitAfterChange();
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    // A cancelled insert removes its placeholder row.
    const bool inserting = m_state == State::Insert;
    const int r = currentRow();
    m_buffer.clear();
    m_old.clear();
    setState(State::Browse);
    if (inserting) {
        m_rows.remove(r);
        // The row at the same index becomes current. With an insert at index 3 among 10 rows, 9
        // remain and m_rows row 3 is kept.
        rebuildVisible(std::min(r, static_cast<int>(m_rows.size()) - 1));
    } else {
        emit rowChanged(m_current);
        emit dataChanged(QString());
    }
}

void Dataset::remove()
{
    // Removing a row that is being inserted only discards it, with no delete statement.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (isEditing())
        cancel();
    const int r = currentRow();
    if (r < 0)
        return;
    if (!m_delete)
        throw DbError(QStringLiteral("Datenmenge ist nicht änderbar"));
    try {
        bind(*m_delete, m_rows[r], m_rows[r]);
        m_delete->execute(m_tra);
        m_tra.commit();
    } catch (...) {
        m_tra.rollback();
        throw;
    }
    m_rows.remove(r);
    // Keeps the same visible position, clamped: deleting the last of 5 visible rows, at position
    // 4, leaves position 3.
    rebuildVisible(-1, m_current);
}

void Dataset::setFilter(const QString& field, const QString& value)
{
    m_filterField = field.toUpper();
    m_filterValue = value;
    if (m_filtered && isOpen()) {
        // All rows are read only while the filter is on; otherwise the new field and value wait
        // for setFiltered(true).
        fetchRows(-1, false); // a filter looks at every row
        rebuildVisible(currentRow());
    }
}

void Dataset::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    // A pending edit is posted before rows can disappear from view. currentRow() is passed as an
    // m_rows index so the same row stays current when it still passes.
    if (isEditing())
        post();
    m_filtered = on;
    if (isOpen()) {
        if (on)
            fetchRows(-1, false);
        rebuildVisible(currentRow());
    }
}
