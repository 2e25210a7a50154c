#pragma once
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

// The current order of the strand or evaluation program; a field that mirrors a column of
// AUFTRAEGE carries the column's name. All zero and empty until a lookup succeeds.
struct TAuftragskopf {
    int32_t AUFTRAGKEY = 0; // 0: no order loaded
    QString MESSNR;
    QString CHARGENNR;
    QString BEDIENER;
    QDateTime DATUM;
    uint8_t StatusIndex = 0;
    QString STRANG;
    QString DATENPFAD;
    QString KOMMENTAR;
    QString BAUELEMENT;
    int32_t ANZ_ELEMENTE = 0;
    QString PELLET;
    uint8_t GeneratorIndex = 0;
    double U_AUFDRUCK = 0;
    double PROZ_AUFDRUCK = 0;
    double I_RM_MAX = 0;
    double I_RM_SUM_MAX = 0;
    double T_VJ = 0;
    double R_THJC = 0;
    double T_C = 0;
    double U_S = 0;
    int32_t TcDivisor = 0;    // set by the strand program's recomputation
    double BlockingPower = 0; // I_RM_MAX / 1000 * U_S in W, same
    std::array<QString, 10> DeviceNamesA;
    std::array<bool, 10> DeviceUsedA{};
    std::array<QString, 10> DeviceNamesB;
    std::array<bool, 10> DeviceUsedB{};
    bool PositiveHalfWave = false;
    bool NegativeHalfWave = false;
    int32_t DAUER_1_STD = 0;
    int32_t SPEICHERFREQ_1_MIN = 0;
    int32_t SPEICHERFREQ_GESAMT_MIN = 0;
    int32_t DAUER_GESAMT_STD = 0;
    int32_t ANZAHLDATENSAETZE = 0;
    double RESTLAUFZEIT = 0;
    bool TEMP_IN_STUFEN = false;
    bool SPANNUNG_WENN_TEMP = false;
    bool SPANNUNGSRAMPE = false;
    double SPANNUNGSRAMPE_V_S = 0;
    bool TEMP_KORREKTUR = false;
    bool KUEHLEN_AM_ENDE = false;
    bool ABSCHALTEN_JEDEC = false;
    double ABSCHALT_TEMP = 0;
};

// The process-wide instance.
TAuftragskopf& Auftragskopf();
