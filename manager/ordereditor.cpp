/*
 * Drives the order dataset of TDMKELM for the editor. Each command in execute first passes
 * DBNaviBeforeAction, which may handle it alone or refuse it. The command then runs against the
 * dataset inside guard, which turns a DbError into a shown message and a false result. It finishes
 * with DBNaviAfterAction and a recomputation of permissions and enabling. Entries from the
 * controls go through accepts, which switches a browsed, editable order into edit state on the
 * first entry, and then through write; listeners learn of every change only through dataChanged
 * and stateChanged.
 */
#include "ordereditor.h"

#include "dberror.h"
#include "managertexts.h"
#include "orderfields.h"
#include "udmkelm.h"
#include "vxlib_notify.h"

namespace
{

// UpdatePermissions compares STATUS against these without regard to letter case; an order with any
// other status, or with an empty one, is not editable and shows no delete command.
const QStringList kEditableStates = {"Angelegt", "Freigegeben", "Beendet Fehler", "Beendet Anlage",
                                     "Beendet User"};

} // namespace

OrderEditor::OrderEditor(TDMKELM& dm, QObject* parent) : QObject(parent), m_dm(dm) {}

// Texts for the tooltips and status tips of the command bar; the empty return after the switch
// only serves values outside the enum.
QString OrderEditor::hint(Command command)
{
    switch (command) {
    case Command::First:
        return QStringLiteral("Erster Datensatz");
    case Command::Prior:
        return QStringLiteral("Vorheriger Datensatz");
    case Command::Next:
        return QStringLiteral("Nächster Datensatz");
    case Command::Last:
        return QStringLiteral("Letzter Datensatz");
    case Command::New:
        return QStringLiteral("Neuer Datensatz");
    case Command::Copy:
        return QStringLiteral("Datensatz kopieren");
    case Command::Delete:
        return QStringLiteral("Datensatz löschen");
    case Command::Edit:
        return QStringLiteral("Bearbeiten");
    case Command::Save:
        return QStringLiteral("Speichern");
    case Command::Cancel:
        return QStringLiteral("Abbrechen");
    case Command::Reload:
        return QStringLiteral("Neu laden");
    case Command::Compute:
        return QStringLiteral("Werte berechnen");
    case Command::Close:
        return QStringLiteral("Formular schließen");
    }
    return {};
}

// Only the first two of the editable states are offered for choice in the detail area.
QStringList OrderEditor::statusChoices()
{
    return {QStringLiteral("Angelegt"), QStringLiteral("Freigegeben")};
}

// Copies the first eight configuration names and the identifiers of the first four strands;
// positions in m_configurationNames are what edGenkonfigValidate compares against.
void OrderEditor::FormCreate()
{
    m_configurationNames.clear();
    for (int i = 0; i < 8; ++i)
        m_configurationNames << generatorConfigNames().value(i);
    m_strandIdentifiers.clear();
    for (int i = 0; i < 4; ++i)
        m_strandIdentifiers << kelmStraenge()[i].Identifier;
}

// Reopens the order dataset on every activation so it shows the current database state; if
// reopening fails, the message is shown and m_bound stays false, which makes execute ignore every
// command except Close.
void OrderEditor::FormActivate()
{
    m_operators = userList();
    auto& ds = m_dm.Auftraege();
    guard(
        [&] {
            ds.close();
            ds.open();
        },
        false);
    m_bound = ds.isOpen();
    UpdatePermissions();
    UpdateEnabling();
    emit dataChanged();
}

bool OrderEditor::isOpen() const
{
    return m_dm.Auftraege().isOpen();
}

bool OrderEditor::editing() const
{
    const auto s = m_dm.Auftraege().state();
    return s == Dataset::State::Edit || s == Dataset::State::Insert;
}

bool OrderEditor::inserting() const
{
    return m_dm.Auftraege().state() == Dataset::State::Insert;
}

// True with at least one stored record or while a new one is being inserted, so an empty table in
// insert state still counts as having an order.
bool OrderEditor::hasOrder() const
{
    return isOpen() && (m_dm.Auftraege().recordCount() > 0 || inserting());
}

bool OrderEditor::readOnly() const
{
    // An order already in edit or insert state always takes entries, whatever its status; only a
    // browsed order depends on m_editable.
    return !hasOrder() || (!editing() && !m_editable);
}

bool OrderEditor::takesEntry(const QString& column) const
{
    if (readOnly())
        return false;
    // Order number and batch number take entries only during insert; every other column takes them
    // whenever the order is not read-only.
    const bool fixedOnceStored = column.compare("MESSNR", Qt::CaseInsensitive) == 0 ||
                                 column.compare("CHARGENNR", Qt::CaseInsensitive) == 0;
    return !fixedOnceStored || inserting();
}

QVariant OrderEditor::value(const QString& column) const
{
    if (!hasOrder())
        return {};
    return m_dm.Auftraege().value(column);
}

// Gate for every entry: true at once while editing, false for a browsed order that is not
// editable, otherwise it tries to enter edit state. The result re-reads the state because guard
// reports a failure but does not pass it on.
bool OrderEditor::accepts()
{
    if (!hasOrder())
        return false;
    if (editing())
        return true;
    if (!m_editable)
        return false;
    guard([&] { m_dm.Auftraege().edit(); }, false);
    emit stateChanged();
    return editing();
}

bool OrderEditor::startEditing()
{
    return accepts();
}

void OrderEditor::write(const QString& column, const QVariant& value)
{
    guard([&] { m_dm.Auftraege().setValue(column, value); }, false);
}

bool OrderEditor::setText(const QString& column, const QString& text)
{
    if (!takesEntry(column) || !accepts())
        return false;
    // A too long entry is cut silently: e.g. 25 characters for MESSNR (width 20) keep their first
    // 20, while columns with width 0 are written unchanged.
    QString value = text;
    // The control's length limit; the comment box has no limit of its own.
    const int width = OrderFields::textWidth(column);
    if (width > 0 && value.size() > width)
        value.truncate(width);
    write(column, value);
    emit dataChanged();
    return true;
}

// Columns missing from the number field table are refused without writing. E.g. "12,4" for
// SPEICHERFREQ_1_MIN (1 to 10, integer) reads as 12.4, rounds to 12, is clamped to 10 and is
// written as qint32 10.
bool OrderEditor::setNumber(const QString& column, const QString& entry)
{
    const OrderNumberField* field = OrderFields::numberField(column);
    if (!field || !accepts())
        return false;
    const double v = OrderFields::clamp(*field, entry);
    if (field->integer)
        write(column, static_cast<qint32>(v));
    else
        write(column, v);
    emit dataChanged();
    return true;
}

bool OrderEditor::setChecked(const QString& column, bool on)
{
    if (!accepts())
        return false;
    // Flags are stored as 1 or 0; UpdateEnabling re-reads the ramp and JEDEC flags, so enabling
    // follows the new value at once.
    write(column, on ? 1 : 0);
    UpdateEnabling();
    emit dataChanged();
    return true;
}

bool OrderEditor::setDate(const QDate& date)
{
    if (!accepts() || !date.isValid())
        return false;
    // The column holds the start moment; a new date keeps its time of day.
    const QDateTime old = value("DATUM").toDateTime();
    // E.g. a stored start at 14:30 moved to another day keeps 14:30; without a valid stored moment
    // the new date starts at midnight.
    write("DATUM", QDateTime(date, old.isValid() ? old.time() : QTime(0, 0)));
    emit dataChanged();
    return true;
}

bool OrderEditor::setElementCount(int count)
{
    if (!accepts())
        return false;
    // The element count is limited to one or two, e.g. 3 is stored as 2 and 0 as 1; a count above
    // one enables side B through UpdateEnabling.
    write("ANZ_ELEMENTE", qBound(1, count, 2));
    UpdateEnabling(); // EdAnzElementeChange
    emit dataChanged();
    return true;
}

// The first two configurations, and a name not in the list (index -1), are accepted on any strand;
// every later configuration is refused with a notice when the data module reports the strand as a
// module place (result 1).
bool OrderEditor::edGenkonfigValidate(const QString& configuration, const QString& strand)
{
    const int index = m_configurationNames.indexOf(configuration);
    if (index <= 1)
        return true;
    if (m_dm.StrandIsModulePlace(strand) == 1) {
        ShowNotice(managerText(ManagerTextId::GeneratorConfigNotOnModulePlace));
        return false;
    }
    return true;
}

// Outside edit state the entry is ignored. Otherwise the total duration entry, clamped by the
// DAUER_GESAMT_STD rule (1 to 2000 h), is written into RESTLAUFZEIT, e.g. "2500" writes 2000.
void OrderEditor::EdGesamtzeitspanneValidate(const QString& entry)
{
    if (!editing())
        return;
    const OrderNumberField* field = OrderFields::numberField("DAUER_GESAMT_STD");
    write("RESTLAUFZEIT", OrderFields::clamp(*field, entry));
    emit dataChanged();
}

// Runs after the list moved to another order: that order's status and flags decide permissions and
// enabling.
void OrderEditor::AuftraegeGridChangeNode()
{
    UpdatePermissions();
    UpdateEnabling();
    emit dataChanged();
}

void OrderEditor::UpdatePermissions()
{
    const QString status = value("STATUS").toString();
    m_editable = false;
    if (hasOrder())
        for (const QString& s : kEditableStates)
            if (status.compare(s, Qt::CaseInsensitive) == 0)
                m_editable = true;
    emit stateChanged();
}

void OrderEditor::UpdateEnabling()
{
    // With no order, value() yields an invalid variant whose toInt is 0, so all three flags become
    // false.
    m_sideB = value("ANZ_ELEMENTE").toInt() > 1;
    m_rampRate = value("SPANNUNGSRAMPE").toInt() == 1;
    m_jedecTemp = value("ABSCHALTEN_JEDEC").toInt() == 1;
    emit stateChanged();
}

bool OrderEditor::orderNumberTaken(const QString& number) const
{
    // Strand and evaluation programs look orders up by number without regard to letter
    // case, so a second order with the same number could never be picked.
    try {
        return m_dm.orderNumberTaken(number);
    } catch (const DbError&) {
        return false; // the insert itself will report the database's trouble
    }
}

// Runs one dataset step. A DbError becomes an error box and a false result instead of leaving the
// method. With storing set, the message starts with the record-not-inserted text, which only
// saveChecked asks for.
bool OrderEditor::guard(const std::function<void()>& step, bool storing)
{
    try {
        step();
        return true;
    } catch (const DbError& e) {
        if (storing)
            ShowError(managerText(ManagerTextId::RecordNotInserted) + QStringLiteral("<BR>") +
                      e.text());
        else
            ShowError(e.text());
        return false;
    }
}

// Browsing counts as saved. Before a new order is posted, its number is checked against the stored
// orders, and a duplicate stops the save with a notice. Success needs both a post without DbError
// and that the dataset really left edit state.
bool OrderEditor::saveChecked()
{
    auto& ds = m_dm.Auftraege();
    if (!editing())
        return true;
    if (ds.state() == Dataset::State::Insert) {
        const QString number = ds.value("MESSNR").toString();
        if (orderNumberTaken(number)) {
            ShowNotice(managerText(ManagerTextId::OrderNumberExists).arg(number));
            return false;
        }
    }
    // A refused post leaves the order in its state with the entries, for correction.
    return guard([&] { ds.post(); }, true) && !editing();
}

bool OrderEditor::DBNaviBeforeAction(Command command)
{
    // Reset on every command, so DeleteKey is nonzero only right after a confirmed delete.
    m_deleteKey = 0;
    auto& ds = m_dm.Auftraege();
    switch (command) {
    // m_bound is cleared first, so after a successful close execute ignores every later command
    // except Close; returning false keeps execute from running its own Close branch.
    case Command::Close:
        m_bound = false;
        if (editing() && !saveChecked()) {
            m_bound = true; // stays open so the refused entry can be corrected
            emit stateChanged();
            return false;
        }
        emit closeRequested();
        return false;
    // Compute puts a browsed order into edit state so the data module's derived values land in an
    // editable record; it is handled completely here and never reaches execute's switch.
    case Command::Compute:
        if (!editing() && hasOrder())
            guard([&] { ds.edit(); }, false);
        m_dm.ComputeDerivedValues();
        emit stateChanged();
        emit dataChanged();
        return false;
    case Command::Delete:
        // Deletion needs an editable, stored order and the operator's confirmation; the order's
        // key is kept in m_deleteKey before the delete runs.
        if (!m_editable || !hasOrder() || inserting())
            return false;
        if (!AskNoYes(managerText(ManagerTextId::DeleteOrderQuestion)))
            return false;
        m_deleteKey = ds.value("AUFTRAGKEY").toInt();
        return true;
    default:
        return true;
    }
}

void OrderEditor::execute(Command command)
{
    // Without an open and bound dataset only Close has any effect.
    if (!isOpen() || !m_bound) {
        // Without orders the window must still be closable: it has no caption buttons.
        if (command == Command::Close)
            emit closeRequested();
        return;
    }
    if (!DBNaviBeforeAction(command))
        return;
    auto& ds = m_dm.Auftraege();
    // done only decides whether DBNaviAfterAction runs; permissions, enabling and dataChanged
    // follow every command, whether it worked or not.
    bool done = true;
    switch (command) {
    case Command::First:
    case Command::Prior:
    case Command::Next:
    case Command::Last:
        // Moving away from an order in edit state saves it first; a refused save keeps the dataset
        // on the same record.
        if (editing() && !saveChecked())
            break;
        if (command == Command::First)
            ds.first();
        else if (command == Command::Prior)
            ds.prior();
        else if (command == Command::Next)
            ds.next();
        else
            ds.last();
        break;
    case Command::New:
        // A pending order is saved first; when that save fails, no insert happens and done is
        // false.
        done = (!editing() || saveChecked()) && guard([&] { m_dm.insertOrder(); }, false);
        break;
    case Command::Copy: {
        if (!hasOrder() || (editing() && !saveChecked())) {
            done = false;
            break;
        }
        done = guard([&] { m_dm.copyOrder(); }, false);
        break;
    }
    case Command::Delete:
        done = guard([&] { m_dm.deleteOrder(); }, false); // the order, then its records
        break;
    case Command::Edit:
        if (hasOrder() && !editing())
            done = guard([&] { ds.edit(); }, false);
        break;
    case Command::Save:
        done = saveChecked();
        break;
    case Command::Cancel:
        if (editing())
            guard([&] { ds.cancel(); }, false);
        break;
    // Pending entries are discarded before the refresh, so refresh always starts from browse
    // state.
    case Command::Reload: {
        if (editing())
            guard([&] { ds.cancel(); }, false);
        done = guard([&] { ds.refresh(); }, false);
        break;
    }
    case Command::Compute:
    case Command::Close:
        break;
    }
    if (done)
        DBNaviAfterAction(command);
    UpdatePermissions();
    UpdateEnabling();
    emit dataChanged();
}

// New and Copy leave a fresh record in insert state whose number must still be typed, so the
// detail area is asked to focus the order number field.
void OrderEditor::DBNaviAfterAction(Command command)
{
    switch (command) {
    case Command::New:  // the data module applied the new order's defaults
    case Command::Copy: // and the copy's rules
        emit focusOrderNumber();
        break;
    case Command::Save:
        UpdatePermissions();
        break;
    default:
        break;
    }
}
