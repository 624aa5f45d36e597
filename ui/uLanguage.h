// The language of the windows: English, the texts as written in the sources, or one of the
// translations that ship with the program, chosen from the system's languages or forced at start.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The languages the program speaks, English first: the names --language takes.
QStringList ProgramLanguages();

// The language for the windows: the first of the system's user-interface languages that the program
// speaks, "en" when it speaks none of them.
QString SystemLanguage(const QLocale& system = QLocale::system());

// The folder of the program's translations (kelvo_de.qm, ...): compiled into the program on
// Windows, installed beside it elsewhere (found from the program's own folder, so that the build
// tree works as well as an installed package).
QString TranslationsFolder();

// Installs the program's and Qt's own translations of sLanguage into the application (nothing
// for English). The program's come from sFolder, Qt's from sFolder or else Qt's own folder.
// Returns false, with the reason in *psError, when the program's translation is not there.
bool InstallTranslations(const QString& sLanguage, const QString& sFolder,
                         QString* psError = nullptr);

// What --language asks for: "--language NAME" or "--language=NAME" among the program's arguments.
struct TLanguageChoice {
    std::string sLanguage;           // empty: not given, the system's language
    std::vector<std::string> aTaken; // the arguments the option took
    std::string sError;              // a missing or unknown name, and the names there are
};
TLanguageChoice ReadLanguageOption(const std::vector<std::string>& aArgs);

// The start in the chosen language: the forced one, or else the system's; the translations
// installed from sFolder. False, with the reason, when they are missing: the windows stay English.
bool StartInLanguage(const TLanguageChoice& choice, const QString& sFolder, QString* psError);
