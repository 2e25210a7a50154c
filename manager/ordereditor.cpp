#include "ordereditor.h"

#include "dberror.h"
#include "managertexts.h"
#include "orderfields.h"
#include "udmkelm.h"
#include "vxlib_notify.h"

namespace
{

const QStringList kEditableStates = {"Angelegt", "Freigegeben", "Beendet Fehler", "Beendet Anlage",
                                     "Beendet User"};

} // namespace

OrderEditor::OrderEditor(TDMKELM& dm, QObject* parent) : QObject(parent), dm_(dm) {}

QString OrderEditor::Hint(Command command)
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

QStringList OrderEditor::StatusChoices()
{
    return {QStringLiteral("Angelegt"), QStringLiteral("Freigegeben")};
}

void OrderEditor::FormCreate()
{
    configurationNames_.clear();
    for (int i = 0; i < 8; ++i)
        configurationNames_ << GeneratorConfigNames().value(i);
    strandIdentifiers_.clear();
    for (int i = 0; i < 4; ++i)
        strandIdentifiers_ << KelmStraenge()[i].Identifier;
}

void OrderEditor::FormActivate()
{
    operators_ = UserList();
    auto& ds = dm_.Auftraege;
    Guard(
        [&] {
            ds.close();
            ds.open();
        },
        false);
    bound_ = ds.isOpen();
    UpdatePermissions();
    UpdateEnabling();
    emit DataChanged();
}

bool OrderEditor::IsOpen() const
{
    return dm_.Auftraege.isOpen();
}

bool OrderEditor::Editing() const
{
    const auto s = dm_.Auftraege.state();
    return s == Dataset::State::Edit || s == Dataset::State::Insert;
}

bool OrderEditor::Inserting() const
{
    return dm_.Auftraege.state() == Dataset::State::Insert;
}

bool OrderEditor::HasOrder() const
{
    return IsOpen() && (dm_.Auftraege.recordCount() > 0 || Inserting());
}

bool OrderEditor::ReadOnly() const
{
    return !HasOrder() || (!Editing() && !editable_);
}

QVariant OrderEditor::Value(const QString& column) const
{
    if (!HasOrder())
        return {};
    return dm_.Auftraege.value(column);
}

bool OrderEditor::Accepts()
{
    if (!HasOrder())
        return false;
    if (Editing())
        return true;
    if (!editable_)
        return false;
    Guard([&] { dm_.Auftraege.edit(); }, false);
    emit StateChanged();
    return Editing();
}

bool OrderEditor::StartEditing()
{
    return Accepts();
}

void OrderEditor::Write(const QString& column, const QVariant& value)
{
    Guard([&] { dm_.Auftraege.setValue(column, value); }, false);
}

bool OrderEditor::SetText(const QString& column, const QString& text)
{
    if (!Accepts())
        return false;
    QString value = text;
    // The control's length limit; the comment box has no limit of its own.
    const int width = OrderFields::TextWidth(column);
    if (width > 0 && value.size() > width)
        value.truncate(width);
    Write(column, value);
    emit DataChanged();
    return true;
}

bool OrderEditor::SetNumber(const QString& column, const QString& entry)
{
    const OrderNumberField* field = OrderFields::NumberField(column);
    if (!field || !Accepts())
        return false;
    const double v = OrderFields::Clamp(*field, entry);
    if (field->integer)
        Write(column, static_cast<qint32>(v));
    else
        Write(column, v);
    emit DataChanged();
    return true;
}

bool OrderEditor::SetChecked(const QString& column, bool on)
{
    if (!Accepts())
        return false;
    Write(column, on ? 1 : 0);
    UpdateEnabling();
    emit DataChanged();
    return true;
}

bool OrderEditor::SetDate(const QDate& date)
{
    if (!Accepts() || !date.isValid())
        return false;
    // The column holds the start moment; a new date keeps its time of day.
    const QDateTime old = Value("DATUM").toDateTime();
    Write("DATUM", QDateTime(date, old.isValid() ? old.time() : QTime(0, 0)));
    emit DataChanged();
    return true;
}

bool OrderEditor::SetElementCount(int count)
{
    if (!Accepts())
        return false;
    Write("ANZ_ELEMENTE", qBound(1, count, 2));
    UpdateEnabling(); // EdAnzElementeChange
    emit DataChanged();
    return true;
}

bool OrderEditor::edGenkonfigValidate(const QString& configuration, const QString& strand)
{
    const int index = configurationNames_.indexOf(configuration);
    if (index <= 1)
        return true;
    if (dm_.StrandIsModulePlace(strand) == 1) {
        ShowError(ManagerText(ManagerTextId::GeneratorConfigNotOnModulePlace));
        return false;
    }
    return true;
}

void OrderEditor::EdGesamtzeitspanneValidate(const QString& entry)
{
    if (!Editing())
        return;
    const OrderNumberField* field = OrderFields::NumberField("DAUER_GESAMT_STD");
    Write("RESTLAUFZEIT", OrderFields::Clamp(*field, entry));
    emit DataChanged();
}

void OrderEditor::AuftraegeGridChangeNode()
{
    UpdatePermissions();
    UpdateEnabling();
    emit DataChanged();
}

void OrderEditor::UpdatePermissions()
{
    const QString status = Value("STATUS").toString();
    editable_ = false;
    if (HasOrder())
        for (const QString& s : kEditableStates)
            if (status.compare(s, Qt::CaseInsensitive) == 0)
                editable_ = true;
    emit StateChanged();
}

void OrderEditor::UpdateEnabling()
{
    sideB_ = Value("ANZ_ELEMENTE").toInt() > 1;
    rampRate_ = Value("SPANNUNGSRAMPE").toInt() == 1;
    jedecTemp_ = Value("ABSCHALTEN_JEDEC").toInt() == 1;
    emit StateChanged();
}

bool OrderEditor::OrderNumberTaken(const QString& number) const
{
    // Strand and evaluation programs look orders up by number without regard to letter
    // case, so a second order with the same number could never be picked.
    try {
        FbStatement q(dm_.KELMDB,
                      QStringLiteral("SELECT COUNT(*) FROM AUFTRAEGE WHERE UPPER(MESSNR) = "
                                     "UPPER(CAST(:MESSNR AS VARCHAR(2000)))"));
        q.setParam("MESSNR", number);
        q.open(dm_.TaAuftraege);
        const bool taken = q.fetch() && q.value(0).toInt() > 0;
        q.close();
        return taken;
    } catch (const DbError&) {
        return false; // the insert itself will report the database's trouble
    }
}

bool OrderEditor::Guard(const std::function<void()>& step, bool storing)
{
    try {
        step();
        return true;
    } catch (const DbError& e) {
        if (storing)
            ShowError(ManagerText(ManagerTextId::RecordNotInserted) + QStringLiteral("<BR>") +
                      e.text());
        else
            ShowError(e.text());
        return false;
    }
}

bool OrderEditor::SaveChecked()
{
    auto& ds = dm_.Auftraege;
    if (!Editing())
        return true;
    if (ds.state() == Dataset::State::Insert) {
        const QString number = ds.value("MESSNR").toString();
        if (OrderNumberTaken(number)) {
            ShowError(ManagerText(ManagerTextId::OrderNumberExists).arg(number));
            return false;
        }
    }
    // A refused post leaves the order in its state with the entries, for correction.
    return Guard([&] { ds.post(); }, true) && !Editing();
}

bool OrderEditor::DBNaviBeforeAction(Command command)
{
    deleteKey_ = 0;
    auto& ds = dm_.Auftraege;
    switch (command) {
    case Command::Close:
        bound_ = false;
        if (Editing() && !SaveChecked()) {
            bound_ = true; // stays open so the refused entry can be corrected
            emit StateChanged();
            return false;
        }
        emit CloseRequested();
        return false;
    case Command::Compute:
        if (!Editing() && HasOrder())
            Guard([&] { ds.edit(); }, false);
        dm_.ComputeDerivedValues();
        emit StateChanged();
        emit DataChanged();
        return false;
    case Command::Delete:
        if (!editable_ || !HasOrder() || Inserting())
            return false;
        if (!AskNoYes(ManagerText(ManagerTextId::DeleteOrderQuestion)))
            return false;
        deleteKey_ = ds.value("AUFTRAGKEY").toInt();
        return true;
    default:
        return true;
    }
}

void OrderEditor::Execute(Command command)
{
    if (!IsOpen() || !bound_) {
        // Without orders the window must still be closable: it has no caption buttons.
        if (command == Command::Close)
            emit CloseRequested();
        return;
    }
    if (!DBNaviBeforeAction(command))
        return;
    auto& ds = dm_.Auftraege;
    bool done = true;
    switch (command) {
    case Command::First:
    case Command::Prior:
    case Command::Next:
    case Command::Last:
        if (Editing() && !SaveChecked())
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
        done = (!Editing() || SaveChecked()) && Guard([&] { ds.insert(); }, false);
        break;
    case Command::Copy: {
        if (!HasOrder() || (Editing() && !SaveChecked())) {
            done = false;
            break;
        }
        QVector<std::pair<QString, QVariant>> source;
        for (const QString& f : ds.fieldNames())
            source.append({f, ds.value(f)});
        done = Guard(
            [&] {
                ds.insert();
                for (const auto& [field, value] : source)
                    if (ds.isNull(field) && value.isValid())
                        ds.setValue(field, value);
            },
            false);
        break;
    }
    case Command::Delete:
        done = Guard([&] { ds.remove(); }, false);
        break;
    case Command::Edit:
        if (HasOrder() && !Editing())
            done = Guard([&] { ds.edit(); }, false);
        break;
    case Command::Save:
        done = SaveChecked();
        break;
    case Command::Cancel:
        if (Editing())
            Guard([&] { ds.cancel(); }, false);
        break;
    case Command::Reload: {
        if (Editing())
            Guard([&] { ds.cancel(); }, false);
        done = Guard([&] { ds.refresh(); }, false);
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
    emit DataChanged();
}

void OrderEditor::DBNaviAfterAction(Command command)
{
    auto& ds = dm_.Auftraege;
    switch (command) {
    case Command::New:
        Guard([&] { dm_.SetNewOrderDefaults(); }, false);
        emit FocusOrderNumber();
        break;
    case Command::Copy:
        Guard(
            [&] {
                ds.setValue("RESTLAUFZEIT", ds.value("DAUER_GESAMT_STD").toDouble());
                ds.setValue("STATUS", QStringLiteral("Angelegt"));
                ds.setValue("ANZAHLDATENSAETZE", 0);
                ds.setValue("MESSNR", ds.value("MESSNR").toString() + QStringLiteral("-Neu"));
            },
            false);
        emit FocusOrderNumber();
        break;
    case Command::Delete:
        if (deleteKey_ > 0)
            dm_.DeleteOrderRecords(deleteKey_);
        break;
    case Command::Save:
        UpdatePermissions();
        break;
    default:
        break;
    }
}
