#pragma once
#include <QObject>

// Question and notice dialogs: answers by key and close box, captions, sizing to the text.
class TestEingabe : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void captionsAndDefaults_data();
    void captionsAndDefaults();
    void sizesToText_data();
    void sizesToText();
    void staysOnScreen_data();
    void staysOnScreen();
};
