#pragma once
// The controls of the plant status window and their placement in its narrow client area.
// Every control carries its German name with a kind prefix, so tests can find it.
#include <QVector>
#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

class AnlagenstatusControls
{
public:
    // Live value rows: regulator, measured, I_DRM A, I_DRM B, I_RRM A, I_RRM B.
    enum Row { TempRegler, TempIst, IdA, IdB, IrA, IrB, RowCount };

    void build(QWidget* window, bool moduleStation);

    std::array<std::array<QLineEdit*, 10>, RowCount> live{};
    QLabel* LbSumme1 = nullptr;
    QLabel* LbSumme2 = nullptr;
    QLineEdit* EdSumme1 = nullptr;
    QLineEdit* EdSumme2 = nullptr;
    QLineEdit* EdUD = nullptr;
    QLineEdit* EdUR = nullptr;

    QGroupBox* GbVersuch = nullptr;
    QComboBox* LookupAuftrag = nullptr;
    QPushButton* Btn_StartAuftrag = nullptr;
    QPushButton* Btn_Fortsetzen = nullptr;
    QPushButton* Btn_Abmelden = nullptr;
    QLineEdit* EdMessNr = nullptr;
    QLineEdit* EdChargenNr = nullptr;
    QLineEdit* EdBediener = nullptr;
    QLineEdit* EdStatus = nullptr;
    QLineEdit* EdTestbeginn = nullptr;
    QLineEdit* EdGesamtlaufzeit = nullptr;
    QLineEdit* EdSpeichern = nullptr;
    QLineEdit* EdRestlaufzeit = nullptr;
    QLineEdit* EdDatensaetze = nullptr;

    QGroupBox* GbManuell = nullptr;
    QComboBox* EdGenkonfig = nullptr;
    QDoubleSpinBox* EdTemp = nullptr;
    QSpinBox* EdSpannung = nullptr;
    QDoubleSpinBox* EdImax = nullptr;
    QSpinBox* EdImaxGes = nullptr;
    QCheckBox* ChSpannungsrampe = nullptr;
    QDoubleSpinBox* EdRampe = nullptr;
    QCheckBox* ChSpannungWennTemp = nullptr;
    QCheckBox* ChTempInStufen = nullptr;
    QCheckBox* ChDutTemp = nullptr;
    QPushButton* Btn_Einstellen = nullptr;

    QLabel* LbStatus = nullptr;
    QLineEdit* EdUhr = nullptr;
    QPushButton* Btn_Stop = nullptr;
    QPushButton* Btn_StopJedec = nullptr;
    QCheckBox* ChKuehlen_bei_Ende = nullptr;
    QCheckBox* ChAbschalten_JEDEC = nullptr;

    QFrame* PnFehler = nullptr;
    QLabel* LbFehler = nullptr;

    // The fields the enabling rule "connected" governs besides the live values.
    QVector<QWidget*> displayFields;
};
