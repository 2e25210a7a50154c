/*
 * A directory picker built on Qt's own file dialog with German labels. choose runs it modally and
 * returns the cleaned path. accept checks a typed path that does not exist, offers to create it,
 * and keeps the dialog open if the operator declines or creation fails.
 */
#include "selectdatenpfad.h"

#include "vxlib_notify.h"

#include <QDir>
#include <QFileInfo>

SelectDatenpfad::SelectDatenpfad(QWidget* parent, const QString& startDirectory)
    : QFileDialog(parent, QStringLiteral("Wählen sie ein Verzeichnis für den Datenexport"),
                  startDirectory)
{
    setObjectName(QStringLiteral("SelectDatenpfad"));
    // Qt's own dialog: it can create folders on every platform and lets us ask first.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, QStringLiteral("Auswählen"));
    setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    setLabelText(QFileDialog::FileName, QStringLiteral("Verzeichnis:"));
    setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    setNameFilter(QStringLiteral("Verzeichnisse (*)"));
    // The list view has no column headers, which Qt would show in English.
    setViewMode(QFileDialog::List);
}

QString SelectDatenpfad::choose(QWidget* parent, const QString& startDirectory)
{
    SelectDatenpfad dialog(parent, startDirectory);
    // Any outcome other than Accepted, including closing the window, gives the empty text.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty text when nothing is selected; cleanPath drops trailing and doubled
    // separators.
    return QDir::cleanPath(dialog.selectedFiles().value(0));
}

void SelectDatenpfad::accept()
{
    const QString typed = selectedFiles().value(0);
    // An empty selection or an existing path goes straight to the base class's accept.
    if (!typed.isEmpty() && !QFileInfo(typed).exists()) {
        // Returning without calling the base accept leaves the dialog open for another choice.
        if (!AskYesNo(QStringLiteral("Das Verzeichnis<BR>%1<BR>gibt es nicht. Soll es angelegt werden?")
                          .arg(QDir::toNativeSeparators(typed)),
                      windowTitle()))
            return;
        // mkpath also creates any missing parent directories.
        if (!QDir().mkpath(typed)) {
            ShowNoticeDialog(QStringLiteral("Das Verzeichnis<BR>%1<BR>kann nicht angelegt werden.")
                                 .arg(QDir::toNativeSeparators(typed)));
            return;
        }
    }
    QFileDialog::accept();
}
