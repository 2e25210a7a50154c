#pragma once
// Line-break markup shared by the message window and the dialogs.
#include <QString>

// Every "<BR>", in any letter case, becomes a line break.
QString markupBreaksToLines(const QString& text);
// Every CR LF pair becomes "<BR>" for the formatted-text label of the dialogs.
QString crLfToMarkup(const QString& text);
