#pragma once
// The look of each message kind: picture, header gradient, header text, text colour and the
// log category.
#include <QColor>
#include <QString>
#include <QVector>

enum class MsgKind { Error, Notice, System };

struct MsgStyle {
    int picture; // 0 = error symbol, 1 = notice symbol
    QColor gradientStart;
    QColor gradientEnd;
    QString header;
    QColor textColour;
    QString logCategory;
};

MsgStyle msgStyleOf(MsgKind kind);
// The header strip's colours from top to bottom, in equal steps.
QVector<QColor> gradientBands(const QColor& start, const QColor& end, int steps);
