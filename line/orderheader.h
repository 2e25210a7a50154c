/*
 * Holds one order header as plain values: every number is zero, every flag false and every text
 * empty until filled. The device name and used-flag arrays hold ten positions for side A and ten
 * for side B.
 */
#pragma once
// Provisional order header until the data module's own lands; same field names and types.
#include <QDateTime>
#include <QString>
#include <array>

struct TAuftragskopf {
    qint32 AUFTRAGKEY = 0;
    QString MESSNR, CHARGENNR, BEDIENER;
    QDateTime DATUM;
    quint8 StatusIndex = 0;
    QString STRANG, DATENPFAD, KOMMENTAR, BAUELEMENT;
    qint32 ANZ_ELEMENTE = 0;
    QString PELLET;
    quint8 GeneratorIndex = 0;
    double U_AUFDRUCK = 0, PROZ_AUFDRUCK = 0, I_RM_MAX = 0, I_RM_SUM_MAX = 0, T_VJ = 0, R_THJC = 0,
           T_C = 0, U_S = 0;
    qint32 TcDivisor = 0;
    double BlockingPower = 0;
    std::array<QString, 10> DeviceNamesA;
    std::array<bool, 10> DeviceUsedA{};
    std::array<QString, 10> DeviceNamesB;
    std::array<bool, 10> DeviceUsedB{};
    bool PositiveHalfWave = false, NegativeHalfWave = false;
    qint32 DAUER_1_STD = 0, SPEICHERFREQ_1_MIN = 0, SPEICHERFREQ_GESAMT_MIN = 0,
           DAUER_GESAMT_STD = 0, ANZAHLDATENSAETZE = 0;
    double RESTLAUFZEIT = 0;
    bool TEMP_IN_STUFEN = false, SPANNUNG_WENN_TEMP = false, SPANNUNGSRAMPE = false;
    double SPANNUNGSRAMPE_V_S = 0;
    bool TEMP_KORREKTUR = false, KUEHLEN_AM_ENDE = false, ABSCHALTEN_JEDEC = false;
    double ABSCHALT_TEMP = 0;
};
