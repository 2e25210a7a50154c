#pragma once
// An editable, cached result set over our Firebird wrapper: browse/edit/insert states, post,
// cancel, delete, refresh, a filter that ignores letter case, parameters, per-field change
// notifications and an after-post hook. Rows are fetched as they are needed: open reads the
// first batch, moving on, a filter or fetchMore() read further. A cursor left open ends with
// its transaction or after a short idle time; fetching on then continues where it stopped.
// Modifying statements take ":FIELD" for the current value of a field and ":OLD_FIELD" for the
// value it had when the row was read.
#include "fbstatement.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class FbDatabase;
class FbTransaction;

class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    Dataset(FbDatabase& db, FbTransaction& tra, QObject* parent = nullptr);
    ~Dataset() override;

    void setSelectSql(const QString& sql);
    void setInsertSql(const QString& sql);
    void setUpdateSql(const QString& sql);
    void setDeleteSql(const QString& sql);
    void setRefreshSql(const QString& sql);
    void setKeyField(const QString& field) { m_keyField = field.toUpper(); }
    // Without an after-post hook every post is committed here; with one, the hook commits.
    void setAfterPost(std::function<void(Dataset&)> hook) { m_afterPost = std::move(hook); }
    // An editable data source: writing a field in browse state starts editing.
    void setAutoEdit(bool on) { m_autoEdit = on; }

    // Rows read by open() and by each fetchMore().
    void setFetchBatch(int rows) { m_fetchBatch = rows > 0 ? rows : 1; }
    int fetchBatch() const { return m_fetchBatch; }

    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;

    // All of these throw DbError on a database failure; the dataset then stays as it was.
    void open();
    void close();
    void refresh(); // reads again, keeps the current row by its key where it still exists
    void edit();
    void insert(); // a new empty row after the current one
    void post();
    void cancel();
    void remove();

    State state() const { return m_state; }
    bool isOpen() const { return m_state != State::Inactive; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // Rows fetched so far that pass the filter.
    int recordCount() const { return m_visible.size(); }
    bool canFetchMore() const { return isOpen() && !m_complete; }
    void fetchMore();                       // throws DbError
    void fetchAll();                        // throws DbError
    int recNo() const { return m_current; } // -1 when empty
    bool moveTo(int row);
    bool first() { return moveTo(0); }
    bool next() { return moveTo(m_current + 1); }
    bool prior() { return moveTo(m_current - 1); }
    bool last();
    // Moves to the first row whose field equals the value, fetching on until it is read.
    bool locate(const QString& field, const QVariant& value);
    // Reads the current row again from the database (browse state).
    void refreshCurrentRow();

    const QStringList& fieldNames() const { return m_fields; }
    int fieldIndex(const QString& name) const;
    QVariant value(const QString& field) const;
    QVariant value(int field) const;
    QVariant valueAt(int row, int field) const; // browse-time access for grids
    bool isNull(const QString& field) const { return !value(field).isValid(); }
    // Edit or insert state only (browse starts editing with auto-edit). Throws DbError for an
    // unknown field or when the row cannot be edited.
    void setValue(const QString& field, const QVariant& value);

    // Filter: rows whose field text equals the value without regard to letter case.
    void setFilter(const QString& field, const QString& value);
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

signals:
    void dataChanged(const QString& field); // empty field: the whole current row changed
    void stateChanged(Dataset::State state);
    void rowsReset();
    void rowChanged(int row);
    // Rows appended to the end of the visible rows by fetching on.
    void rowsAboutToBeFetched(int first, int last);
    void rowsFetched(int first, int last);

private:
    void bind(FbStatement& st, const QVector<QVariant>& row, const QVector<QVariant>& old);
    void startReading();
    // Reads up to count rows (count < 0: all); notify tells grids about the rows appended.
    void fetchRows(int count, bool notify);
    int rowOfKey(const QVariant& key) const;
    void resumeReading();
    void endCursor();
    void suspendCursor();
    bool passes(const QVector<QVariant>& row) const;
    void rebuildVisible(int keepRow, int fallback = 0);
    void refreshRow(QVector<QVariant>& row);
    void commitAfterChange();
    void setState(State s);
    int currentRow() const { return m_current >= 0 ? m_visible[m_current] : -1; }

    FbDatabase& m_db;
    FbTransaction& m_tra;
    std::unique_ptr<FbStatement> m_select, m_insert, m_update, m_delete, m_refresh;
    QHash<QString, QVariant> m_params;
    QString m_keyField;
    std::function<void(Dataset&)> m_afterPost;
    bool m_autoEdit = false;

    State m_state = State::Inactive;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    QVector<int> m_visible;     // indexes into m_rows
    int m_current = -1;         // index into m_visible
    QVector<QVariant> m_buffer; // row being edited or inserted
    QVector<QVariant> m_old;    // its values as read

    int m_fetchBatch = 100;
    bool m_cursorOpen = false;    // m_select has an open cursor in m_tra
    bool m_complete = true;       // every row of the select is read
    int m_readCount = 0;          // rows read from the select since open or refresh
    QVector<QVariant> m_lastRead; // the last of them, to check where reading resumes
    QTimer m_idle;

    QString m_filterField;
    QString m_filterValue;
    bool m_filtered = false;
};
