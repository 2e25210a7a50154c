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

    static QString hint(Command command);

    void FormCreate();
    void FormActivate();

    QStringList configurationNames() const { return m_configurationNames; }
    QStringList strandIdentifiers() const { return m_strandIdentifiers; }
    QStringList operators() const { return m_operators; }
    static QStringList statusChoices();

    bool bound() const { return m_bound; }
    bool isOpen() const;
    bool editing() const; // edit or insert state
    bool inserting() const;
    bool hasOrder() const;
    // Typing starts editing: set for orders in an editable state.
    bool editable() const { return m_editable; }
    bool deleteVisible() const { return m_editable; }
    // No entry reaches the order: it is in browse state and not editable.
    bool readOnly() const;
    // Whether the column's control takes an entry now: number and batch of an order are
    // written only when it is created, so they are fixed once it is stored.
    bool takesEntry(const QString& column) const;
    bool sideBEnabled() const { return m_sideB; }
    bool rampRateEnabled() const { return m_rampRate; }
    bool jedecTempEnabled() const { return m_jedecTemp; }
    qint32 DeleteKey() const { return m_deleteKey; }

    QVariant value(const QString& column) const;

    // Entries from the controls; false when the order takes no entry (nothing written).
    bool startEditing();
    bool setText(const QString& column, const QString& text);
    bool setNumber(const QString& column, const QString& entry);
    bool setChecked(const QString& column, bool on);
    bool setDate(const QDate& date);
    bool setElementCount(int count);

    // edGenkonfigValidate for both fields; a refused pair shows the message.
    bool edGenkonfigValidate(const QString& configuration, const QString& strand);
    void EdGesamtzeitspanneValidate(const QString& entry);

    void AuftraegeGridChangeNode();
    void UpdatePermissions();
    void UpdateEnabling();

    void execute(Command command);

signals:
    void dataChanged();  // values of the current order may have changed
    void stateChanged(); // permissions, enabling or dataset state
    void focusOrderNumber();
    void closeRequested();

private:
    bool DBNaviBeforeAction(Command command);
    void DBNaviAfterAction(Command command);
    bool accepts();
    bool guard(const std::function<void()>& step, bool storing);
    bool saveChecked();
    bool orderNumberTaken(const QString& number) const;
    void write(const QString& column, const QVariant& value);

    TDMKELM& m_dm;
    QStringList m_configurationNames, m_strandIdentifiers, m_operators;
    bool m_bound = false;
    bool m_editable = false;
    bool m_sideB = false, m_rampRate = false, m_jedecTemp = false;
    qint32 m_deleteKey = 0;
};
