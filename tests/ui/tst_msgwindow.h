#pragma once
#include <QObject>

// The real message window on the offscreen platform.
class TestMsgWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hasDesignSizeAndLooks();
    void breaksLinesOfMarkup();
    void neverTakesFocus();
    void clickHidesIt();
    void coreMessagesReachTheWindow();
    void neverCoversAnOpenQuestion();
    void logsMessagesAndDialogs();
};
