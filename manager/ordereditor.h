#pragma once
// The order editor's logic without widgets: the commands of the command bar with their
// before/after steps, which orders may be typed into, which controls are enabled, the
// checks on "Generatorkonfiguration", "Prüfstrang" and "Gesamtdauer", and how entries
// reach the columns of the current order.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TDMKELM;

class OrderEditor : public QObject
{
    Q_OBJECT
public:
    enum class Command {
        First,
        Prior,
        Next,
        Last,
        New,
        Copy,
        Delete,
        Edit,
        Save,
        Cancel,
        Reload,
        Compute,
        Close
    };

    explicit OrderEditor(TDMKELM& dm, QObject* parent = nullptr);

    static QString Hint(Command command);

    void FormCreate();
    void FormActivate();

    QStringList ConfigurationNames() const { return configurationNames_; }
    QStringList StrandIdentifiers() const { return strandIdentifiers_; }
    QStringList Operators() const { return operators_; }
    static QStringList StatusChoices();

    bool Bound() const { return bound_; }
    bool IsOpen() const;
    bool Editing() const; // edit or insert state
    bool Inserting() const;
    bool HasOrder() const;
    // Typing starts editing: set for orders in an editable state.
    bool Editable() const { return editable_; }
    bool DeleteVisible() const { return editable_; }
    // No entry reaches the order: it is in browse state and not editable.
    bool ReadOnly() const;
    bool SideBEnabled() const { return sideB_; }
    bool RampRateEnabled() const { return rampRate_; }
    bool JedecTempEnabled() const { return jedecTemp_; }
    qint32 DeleteKey() const { return deleteKey_; }

    QVariant Value(const QString& column) const;

    // Entries from the controls; false when the order takes no entry (nothing written).
    bool StartEditing();
    bool SetText(const QString& column, const QString& text);
    bool SetNumber(const QString& column, const QString& entry);
    bool SetChecked(const QString& column, bool on);
    bool SetDate(const QDate& date);
    bool SetElementCount(int count);

    // edGenkonfigValidate for both fields; a refused pair shows the message.
    bool edGenkonfigValidate(const QString& configuration, const QString& strand);
    void EdGesamtzeitspanneValidate(const QString& entry);

    void AuftraegeGridChangeNode();
    void UpdatePermissions();
    void UpdateEnabling();

    void Execute(Command command);

signals:
    void DataChanged();  // values of the current order may have changed
    void StateChanged(); // permissions, enabling or dataset state
    void FocusOrderNumber();
    void CloseRequested();

private:
    bool DBNaviBeforeAction(Command command);
    void DBNaviAfterAction(Command command);
    bool Accepts();
    bool Guard(const std::function<void()>& step, bool storing);
    bool SaveChecked();
    bool OrderNumberTaken(const QString& number) const;
    void Write(const QString& column, const QVariant& value);

    TDMKELM& dm_;
    QStringList configurationNames_, strandIdentifiers_, operators_;
    bool bound_ = false;
    bool editable_ = false;
    bool sideB_ = false, rampRate_ = false, jedecTemp_ = false;
    qint32 deleteKey_ = 0;
};
