#pragma once
// Sends the operator messages that core code raises to the real windows: the message window,
// the question and notice dialogs and message boxes. Programs call it once after creating
// their application object.
void installUiNotifyHandlers();
