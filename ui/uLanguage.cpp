#include "ui/uLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

#include <memory>
#include <string_view>

QStringList ProgramLanguages() {
    // Those of the build's translations (ui/translations/kelvo_<language>.ts).
    return QStringList{"en"} + QString(KELVO_LANGUAGES).split(',', Qt::SkipEmptyParts);
}

QString SystemLanguage(const QLocale& system) {
    // "de-CH", "fr_FR" and "es" all name their language by the part before the region.
    for (const QString& sName : system.uiLanguages()) {
        const QString sLanguage = sName.section(QRegularExpression("[-_]"), 0, 0).toLower();
        if (ProgramLanguages().contains(sLanguage))
            return sLanguage;
    }
    return "en";
}

QString TranslationsFolder() {
    // A resource folder (":/i18n") as it is, an installed one relative to the program.
    const QString sFolder = KELVO_TRANSLATIONS_FOLDER;
    if (sFolder.startsWith(':'))
        return sFolder;
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(sFolder));
}

namespace {

// Loads sName from the first folder that has it and gives the translator to the application,
// which keeps it for the program's life.
bool Install(const QString& sName, const QStringList& aFolders) {
    auto translator = std::make_unique<QTranslator>();
    for (const QString& sFolder : aFolders) {
        if (translator->load(sName, sFolder)) {
            translator->setParent(QCoreApplication::instance());
            QCoreApplication::installTranslator(translator.release());
            return true;
        }
    }
    return false;
}

} // namespace

bool InstallTranslations(const QString& sLanguage, const QString& sFolder, QString* psError) {
    if (sLanguage == "en")
        return true;
    if (!Install("kelvo_" + sLanguage, {sFolder})) {
        if (psError != nullptr)
            *psError = QString("the translation kelvo_%1.qm is not in %2")
                           .arg(sLanguage, QDir::toNativeSeparators(sFolder));
        return false;
    }
    // Qt's standard buttons and file dialogs; without them those stay in English.
    Install("qtbase_" + sLanguage, {sFolder, QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    return true;
}

TLanguageChoice ReadLanguageOption(const std::vector<std::string>& aArgs) {
    constexpr std::string_view Option = "--language";
    TLanguageChoice choice;
    for (std::size_t i = 0; i < aArgs.size(); ++i) {
        const std::string& s = aArgs[i];
        if (s == Option) {
            choice.aTaken = {s};
            if (i + 1 < aArgs.size()) {
                choice.sLanguage = aArgs[i + 1];
                choice.aTaken.push_back(aArgs[i + 1]);
            }
        } else if (s.starts_with(Option) && s.size() > Option.size() && s[Option.size()] == '=') {
            choice.aTaken = {s};
            choice.sLanguage = s.substr(Option.size() + 1);
        } else {
            continue;
        }
        const std::string sKnown = ProgramLanguages().join(", ").toStdString();
        if (choice.aTaken.size() == 1 && choice.aTaken[0] == Option)
            choice.sError = "--language needs a language: one of " + sKnown;
        else if (!ProgramLanguages().contains(QString::fromStdString(choice.sLanguage)))
            choice.sError = "unknown language \"" + choice.sLanguage +
                            "\" for --language: use one of " + sKnown;
        break;
    }
    return choice;
}

bool StartInLanguage(const TLanguageChoice& choice, const QString& sFolder, QString* psError) {
    const QString sLanguage =
        choice.sLanguage.empty() ? SystemLanguage() : QString::fromStdString(choice.sLanguage);
    return InstallTranslations(sLanguage, sFolder, psError);
}
