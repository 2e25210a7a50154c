#pragma once
// Values of a language file are written as quoted literals: 'text' parts, "''" for a quote
// inside them, and #code for single characters between them ('Zeile 1'#13#10'Zeile 2').
#include <QString>

// Returns the decoded text; a malformed value decodes to the empty text.
QString decodeQuotedLiteral(const QString& value);
