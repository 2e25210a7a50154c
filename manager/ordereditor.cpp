#include "ordereditor.h"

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
        configurationNames_ << GeneratorConfigName(i);
    strandIdentifiers_.clear();
    for (int i = 0; i < 4; ++i)
        strandIdentifiers_ << KelmStrang(i).Identifier;
}

void OrderEditor::FormActivate()
{
    operators_ = UserList();
    auto& ds = dm_.Auftraege();
    ds.Close();
    ds.Open();
    bound_ = ds.IsOpen();
    UpdatePermissions();
    UpdateEnabling();
    emit DataChanged();
}

bool OrderEditor::IsOpen() const
{
    return dm_.Auftraege().IsOpen();
}

bool OrderEditor::Editing() const
{
    const auto s = dm_.Auftraege().State();
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

bool OrderEditor::Inserting() const
{
    return dm_.Auftraege().State() == DataSetState::Insert;
}

bool OrderEditor::HasOrder() const
{
    return IsOpen() && (dm_.Auftraege().RecordCount() > 0 || Inserting());
}

bool OrderEditor::ReadOnly() const
{
    return !HasOrder() || (!Editing() && !editable_);
}

QVariant OrderEditor::Value(const QString& column) const
{
    if (!HasOrder())
        return {};
    return dm_.Auftraege().FieldValue(column);
}

bool OrderEditor::Accepts()
{
    if (!HasOrder())
        return false;
    if (Editing())
        return true;
    if (!editable_)
        return false;
    dm_.Auftraege().Edit();
    emit StateChanged();
    return Editing();
}

bool OrderEditor::StartEditing()
{
    return Accepts();
}

void OrderEditor::Write(const QString& column, const QVariant& value)
{
    dm_.Auftraege().SetFieldValue(column, value);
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
        ShowError(ManagerText(MT_ConfigNotOnModulePlace));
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
    return dm_.OrderNumberExists(number);
}

bool OrderEditor::SaveChecked()
{
    auto& ds = dm_.Auftraege();
    if (!Editing())
        return true;
    if (ds.State() == DataSetState::Insert &&
        OrderNumberTaken(ds.FieldValue("MESSNR").toString())) {
        ShowError(ManagerText(MT_OrderNumberExists));
        return false;
    }
    return ds.Post();
}

bool OrderEditor::DBNaviBeforeAction(Command command)
{
    deleteKey_ = 0;
    auto& ds = dm_.Auftraege();
    switch (command) {
    case Command::Close:
        bound_ = false;
        if (Editing() && !SaveChecked()) {
            bound_ = true; // stays open so the refused entry can be corrected
            return false;
        }
        emit CloseRequested();
        return false;
    case Command::Compute:
        if (!Editing() && HasOrder())
            ds.Edit();
        dm_.ComputeDerivedValues();
        emit StateChanged();
        emit DataChanged();
        return false;
    case Command::Delete:
        if (!editable_ || !HasOrder())
            return false;
        if (!AskNoYes(ManagerText(MT_ConfirmDeleteOrder)))
            return false;
        deleteKey_ = ds.FieldValue("AUFTRAGKEY").toInt();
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
    auto& ds = dm_.Auftraege();
    bool done = true;
    switch (command) {
    case Command::First:
        ds.First();
        break;
    case Command::Prior:
        ds.Prior();
        break;
    case Command::Next:
        ds.Next();
        break;
    case Command::Last:
        ds.Last();
        break;
    case Command::New:
        if (Editing() && !SaveChecked())
            return;
        ds.Insert();
        break;
    case Command::Copy: {
        if (Editing() && !SaveChecked())
            return;
        if (!HasOrder())
            return;
        const QVariantMap source = ds.CurrentValues();
        ds.Insert();
        for (auto it = source.begin(); it != source.end(); ++it)
            if (ds.FieldValue(it.key()).isNull())
                ds.SetFieldValue(it.key(), it.value());
        break;
    }
    case Command::Delete:
        done = ds.Delete();
        break;
    case Command::Edit:
        if (HasOrder() && !Editing())
            ds.Edit();
        break;
    case Command::Save:
        done = SaveChecked();
        break;
    case Command::Cancel:
        if (Editing())
            ds.Cancel();
        break;
    case Command::Reload: {
        if (Editing())
            ds.Cancel();
        const QVariant key = ds.FieldValue("AUFTRAGKEY");
        ds.Close();
        ds.Open();
        if (!key.isNull())
            ds.Locate("AUFTRAGKEY", key);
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
    auto& ds = dm_.Auftraege();
    switch (command) {
    case Command::New:
        dm_.SetNewOrderDefaults();
        emit FocusOrderNumber();
        break;
    case Command::Copy:
        ds.SetFieldValue("RESTLAUFZEIT", ds.FieldValue("DAUER_GESAMT_STD").toDouble());
        ds.SetFieldValue("STATUS", QStringLiteral("Angelegt"));
        ds.SetFieldValue("ANZAHLDATENSAETZE", 0);
        ds.SetFieldValue("MESSNR", ds.FieldValue("MESSNR").toString() + QStringLiteral("-Neu"));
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
