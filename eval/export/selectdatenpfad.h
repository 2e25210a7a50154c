#pragma once
#include <QFileDialog>

// The export's directory dialog: starts in the remembered directory, steps into folders,
// makes new ones, and asks before it creates a path the operator typed.
class SelectDatenpfad : public QFileDialog
{
    Q_OBJECT
public:
    SelectDatenpfad(QWidget* parent, const QString& startDirectory);
    // The chosen directory, or an empty text when the operator cancelled.
    static QString choose(QWidget* parent, const QString& startDirectory);

    void accept() override;
};
