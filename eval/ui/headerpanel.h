#pragma once
// The read-only order header shared by the main, detail and all-curves windows: every field
// of the current order with its rich-text label and its display format.
#include <QHash>
#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
struct TAuftragskopf;

class HeaderPanel : public QWidget
{
    Q_OBJECT
public:
    // With a picker it sits under "Mess-Nr."; without one a read-only field shows MESSNR.
    explicit HeaderPanel(QWidget* picker = nullptr, QWidget* parent = nullptr);

    // nullptr empties every field.
    void showHeader(const TAuftragskopf* header);
    // Shown text of a field by column name ("U_AUFDRUCK"), or the tick of a check box.
    QString fieldText(const QString& column) const;
    bool fieldTicked(const QString& column) const;

private:
    QLineEdit* addField(QGridLayout* grid, int row, int col, const QString& label,
                        const QString& column, int width = 90);
    QCheckBox* addCheck(QGridLayout* grid, int row, int col, const QString& caption,
                        const QString& column);

    QHash<QString, QLineEdit*> m_fields;
    QHash<QString, QCheckBox*> m_checks;
    QPlainTextEdit* m_comment = nullptr;
};
