/*
 * Declares the Qt Test case for the message rules without a window; QtTest runs init before and
 * cleanup after each private slot, and feeds the rows from placesByKind_data to placesByKind.
 */
#pragma once
#include <QObject>

// The message rules without a window: positions, hiding, the pending system notice.
class TestMsgLogic : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void placesByKind_data();
    void placesByKind();
    void readsSettingsOfSectionProgramm();
    void showsMarkupBreaksAsLines();
    void laterNoticeReplacesErrorAndRestartsHiding();
    void systemNoticeComesBackAfterError();
    void clearWhileErrorShowsLeavesErrorUntilHidden();
    void clearHidesIdleSystemNotice();
    void clickHidesButPendingNoticeStillReturns();
    void keepFlagsStopHiding();
    void nothingWhileAppClosing();
    void tickWhileClosingClosesWindow();
};
