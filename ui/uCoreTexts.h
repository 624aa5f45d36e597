// The texts that the Qt-free core hands to the windows (notifications, outcomes, notes, the
// station's and the journal's words), translated on their way to the screen. The core builds its
// texts in English; this table holds each of them, or its pattern with %1 and %2 for the parts that
// vary, marked for Qt's translation tools. A text the table does not know is shown as it is.
#pragma once

#include <QString>

#include <string>

// sText in the chosen language, line by line; its line breaks stay as they are. Under English
// (or with no translation installed) the result equals sText.
QString TrCore(const std::string& sText);
QString TrCore(const QString& sText);
QString TrCore(const char* sText);

// sText translated as a window shows it: its "\r\n" line breaks as "\n".
QString TrShown(const std::string& sText);
