// The windows in the operator's language. The program's start-up takes the language from
// --language or from the system (ctest runs this once per language and variable), and the main
// window, the question box and Qt's own buttons show their texts in it; English stays exactly as
// written. A pseudo-translation 40 % longer than English, with accents, leaves no text clipped and
// no control overlapping another in any window.
#include "tests/gui/GuiSupport.h"

#include "device/uOptions.h"
#include "frontend/uHistory.h"
#include "frontend/uNotifyTexts.h"
#include "frontend/uStationEngine.h"
#include "link/uCommThread.h"
#include "link/uExceptions1V0.h"
#include "link/uPortReason.h"
#include "ui/uCoreTexts.h"
#include "ui/uHistoryWindow.h"
#include "ui/uInfo.h"
#include "ui/uLanguage.h"
#include "ui/uMessage.h"
#include "ui/uProtocol.h"
#include "ui/uQuestion.h"
#include "ui/uStationWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <cmath>

namespace {

// Every text 40 % longer than its English source, its letters accented: placeholders (%1),
// accelerators (&) and line breaks stay where they are.
class TPseudoTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sSource, const char*, int) const override {
        static const QString Plain = "aeiouAEIOUcnsyCNSY";
        static const QString Accented = "áéíóüÁÉÍÓÜçñšýÇÑŠÝ";
        QStringList aLines = QString::fromUtf8(sSource).split('\n');
        for (QString& sLine : aLines) {
            for (QChar& c : sLine) {
                if (const qsizetype i = Plain.indexOf(c); i >= 0)
                    c = Accented[i];
            }
            const auto iMore = static_cast<qsizetype>(std::ceil(sLine.size() * 0.4));
            sLine += QString("ŴÄÖ").repeated(iMore).left(iMore);
        }
        return aLines.join('\n');
    }
};

// Takes out every translator that the start-up or a test has installed.
void RemoveTranslators() {
    for (QTranslator* p : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(p);
        delete p;
    }
}

// The visible controls of w that overlap a visible sibling control.
QStringList Overlapping(const QWidget& w) {
    const auto isControl = [](const QWidget* p) {
        return p->isVisible() && !p->isWindow() &&
               (qobject_cast<const QLabel*>(p) || qobject_cast<const QAbstractButton*>(p) ||
                qobject_cast<const QLineEdit*>(p) || qobject_cast<const QComboBox*>(p) ||
                qobject_cast<const QSpinBox*>(p) || qobject_cast<const QProgressBar*>(p));
    };
    QStringList a;
    QList<const QWidget*> aParents = {&w};
    for (const QWidget* p : w.findChildren<QWidget*>())
        aParents << p;
    for (const QWidget* pParent : aParents) {
        QList<const QWidget*> aControls;
        for (const QObject* o : pParent->children()) {
            if (const auto* p = qobject_cast<const QWidget*>(o); p && isControl(p))
                aControls << p;
        }
        for (qsizetype i = 0; i < aControls.size(); ++i) {
            for (qsizetype j = i + 1; j < aControls.size(); ++j) {
                if (aControls[i]->geometry().intersects(aControls[j]->geometry()))
                    a << QString("'%1' overlaps '%2'")
                             .arg(aControls[i]->objectName(), aControls[j]->objectName());
            }
        }
    }
    return a;
}

// What clips or overlaps in w, once it is shown. Of a main window its controls count: the status
// bar's text is cut by design (its tooltip shows the whole text).
QStringList Faults(QWidget& w) {
    w.show();
    QCoreApplication::processEvents();
    const auto* pMain = qobject_cast<const QMainWindow*>(&w);
    QStringList a = Clipped(pMain ? *pMain->centralWidget() : w) + Overlapping(w);
    for (QString& s : a)
        s.prepend(w.objectName() + ": ");
    return a;
}

// The question box's caption and button texts as the operator sees them.
QStringList QuestionTexts(QWidget& parent) {
    QStringList aTexts;
    QTimer::singleShot(0, &parent, [&] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (pBox == nullptr)
            return;
        aTexts << pBox->windowTitle() << pBox->button(QMessageBox::Yes)->text()
               << pBox->button(QMessageBox::No)->text() << Clipped(*pBox);
        pBox->reject();
    });
    AskYesNo(&parent, Texts::AskCloseWhileRunning, false);
    return aTexts;
}

// Checks that the main window, the question box and Qt's own buttons speak sLanguage.
void VerifyLanguage(const QString& sLanguage) {
    TRig rig;
    TfrmMain& w = *rig.main;
    const QStringList aShown = {w.Label1->text(), w.btnProg->text(), w.btnClose->text(),
                                w.menWorkshop->title(), w.windowTitle()};
    const QStringList aEnglish = {"Comport:", "Update", "Close", "Workshop",
                                  "Kelvo Firmware Update"};
    QCOMPARE(aShown.size(), aEnglish.size());
    // Qt's "Cancel" of its standard buttons, as the file dialog shows it.
    const QDialogButtonBox qtButtons(QDialogButtonBox::Cancel);
    const QString sQtCancel = qtButtons.button(QDialogButtonBox::Cancel)->text().remove('&');
    const QStringList aQuestion = QuestionTexts(w);
    if (sLanguage == "en") {
        QCOMPARE(aShown, aEnglish);
        QCOMPARE(aQuestion, (QStringList{"Confirm", "Yes", "No"}));
        QCOMPARE(sQtCancel, "Cancel");
        return;
    }
    // Each text in the language's own words, none left in English.
    for (qsizetype i = 0; i < aShown.size(); ++i) {
        if (i < 4)
            QVERIFY2(aShown[i] != aEnglish[i], qPrintable(aShown[i]));
    }
    QCOMPARE(aShown[1], QCoreApplication::translate("TfrmMain", "Update"));
    QCOMPARE(aShown[4], TrCore(Texts::AppTitle));
    QCOMPARE(aQuestion.size(), 3); // and nothing clipped in the box
    // "No" is a word of Spanish too: the title and "Yes" tell the language.
    QVERIFY2(aQuestion[0] != "Confirm" && aQuestion[1] != "Yes", qPrintable(aQuestion.join(", ")));
    QVERIFY2(sQtCancel != "Cancel", "Qt's own texts are not translated");
    // German, the developers' own, word for word.
    if (sLanguage == "de") {
        QCOMPARE(aShown.mid(0, 3), (QStringList{"Schnittstelle:", "Aktualisieren", "Schließen"}));
        QCOMPARE(aQuestion, (QStringList{"Bestätigen", "Ja", "Nein"}));
        QCOMPARE(sQtCancel, "Abbrechen");
    }
}

} // namespace

class TestLanguages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void forcedLanguage_data();
    void forcedLanguage();
    void refusedLanguage_data();
    void refusedLanguage();
    void systemLanguage();
    void coreTexts_data();
    void coreTexts();
    void everyCoreTextKnown();
    void pseudoTranslationFits_data();
    void pseudoTranslationFits();
};

void TestLanguages::init() {
    ResetGlobals();
}

void TestLanguages::cleanup() {
    RemoveTranslators();
}

void TestLanguages::forcedLanguage_data() {
    QTest::addColumn<QStringList>("aArgs");
    QTest::addColumn<QString>("sLanguage");
    QTest::addColumn<QStringList>("aLeft"); // the arguments --language leaves to the program
    QTest::newRow("de") << QStringList{"--language", "de"} << "de" << QStringList{};
    QTest::newRow("fr") << QStringList{"mf:+", "--language=fr"} << "fr" << QStringList{"mf:+"};
    QTest::newRow("es") << QStringList{"--language", "es", "f:+"} << "es" << QStringList{"f:+"};
    QTest::newRow("en") << QStringList{"--language", "en"} << "en" << QStringList{};
}

void TestLanguages::forcedLanguage() {
    QFETCH(QStringList, aArgs);
    QFETCH(QString, sLanguage);
    QFETCH(QStringList, aLeft);
    std::vector<std::string> a;
    for (const QString& s : aArgs)
        a.push_back(s.toStdString());
    const TLanguageChoice choice = ReadLanguageOption(a);
    QCOMPARE(choice.sError, "");
    QCOMPARE(QString::fromStdString(choice.sLanguage), sLanguage);
    for (const std::string& s : choice.aTaken)
        aArgs.removeOne(QString::fromStdString(s));
    QCOMPARE(aArgs, aLeft);
    QString sError;
    QVERIFY2(StartInLanguage(choice, KELVO_QM_FOLDER, &sError), qPrintable(sError));
    VerifyLanguage(sLanguage);
}

void TestLanguages::refusedLanguage_data() {
    QTest::addColumn<QStringList>("aArgs");
    QTest::addColumn<QString>("sError");
    const QString sKnown = "en, de, fr, es";
    QTest::newRow("unknown") << QStringList{"--language", "xx"}
                             << "unknown language \"xx\" for --language: use one of " + sKnown;
    QTest::newRow("region") << QStringList{"--language=de_DE"}
                            << "unknown language \"de_DE\" for --language: use one of " + sKnown;
    QTest::newRow("empty") << QStringList{"--language="}
                           << "unknown language \"\" for --language: use one of " + sKnown;
    QTest::newRow("missing") << QStringList{"mf:+", "--language"}
                             << "--language needs a language: one of " + sKnown;
}

void TestLanguages::refusedLanguage() {
    QFETCH(QStringList, aArgs);
    QFETCH(QString, sError);
    std::vector<std::string> a;
    for (const QString& s : aArgs)
        a.push_back(s.toStdString());
    QCOMPARE(QString::fromStdString(ReadLanguageOption(a).sError), sError);
}

void TestLanguages::systemLanguage() {
    // The language this run's environment (LANGUAGE, LC_ALL, LANG) should give, set by ctest.
    const QString sExpected = qEnvironmentVariable("KELVO_EXPECT_LANGUAGE");
    if (sExpected.isEmpty())
        QSKIP("KELVO_EXPECT_LANGUAGE is not set: the system's language is checked by ctest");
    QCOMPARE(SystemLanguage(), sExpected);
    QString sError;
    QVERIFY2(StartInLanguage({}, KELVO_QM_FOLDER, &sError), qPrintable(sError));
    VerifyLanguage(sExpected);
}

void TestLanguages::coreTexts_data() {
    QTest::addColumn<QString>("sEnglish");
    QTest::addColumn<QString>("sGerman");
    const auto q = [](const std::string& s) {
        return QString::fromStdString(s);
    };
    // A pattern's part translated on its own; the line break kept as the core wrote it.
    QTest::newRow("status and reason")
        << q(StatusText(Status::PortNotReady, "/dev/ttyUSB0") + "\r\nReason: " + PortReason::InUse)
        << "Abgebrochen, weil die serielle Schnittstelle \"/dev/ttyUSB0\" nicht bereit "
           "ist!\r\nGrund: von einem anderen Programm belegt";
    // The specific pattern wins over the general one that matches as well ("Update %1").
    QTest::newRow("done") << "Update Kelvo model 26114 V5.138 succesfully completed."
                          << "Update Kelvo model 26114 V5.138 erfolgreich abgeschlossen.";
    QTest::newRow("update class") << "Update class 26113 [Kelvo model]"
                                  << "Update-Klasse 26113 [Kelvo model]";
    QTest::newRow("progress") << "Progress 42%"
                              << "Fortschritt 42%";
    QTest::newRow("pin question")
        << q(PinQuestionText(4000123, "2026-12-01 08:00"))
        << "Das Update vom 2026-12-01 08:00 an dieser Schnittstelle wurde unterbrochen und hat den "
           "Logger 4000123 im Bootloader zurückgelassen. Der Logger an der Schnittstelle wartet im "
           "Bootloader mit derselben Hardware, aber nichts an der Schnittstelle zeigt, dass es "
           "derselbe Logger ist.\r\nIst die Seriennummer auf seinem Etikett 4000123?";
    QTest::newRow("two parts") << q(SerialDiffersText(7, 8))
                               << "Nicht aktualisiert: Der Logger meldet die Seriennummer 7, "
                                  "nicht 8 wie vom Etikett angegeben.";
    // A part that looks like a placeholder stays as it is.
    QTest::newRow("percent in a part")
        << q(StartText("%1x")) << "Start an der seriellen Schnittstelle \"%1x\"";
    QTest::newRow("station stage") << "settling: in use by another program"
                                   << "kommt zur Ruhe: von einem anderen Programm belegt";
    QTest::newRow("unknown") << "A text the table does not know"
                             << "A text the table does not know";
    QTest::newRow("empty lines") << "\n\nProcess cancelled!\n"
                                 << "\n\nVorgang abgebrochen!\n";
}

void TestLanguages::coreTexts() {
    QFETCH(QString, sEnglish);
    QFETCH(QString, sGerman);
    QCOMPARE(TrCore(sEnglish), sEnglish);
    QVERIFY(InstallTranslations("de", KELVO_QM_FOLDER));
    QCOMPARE(TrCore(sEnglish), sGerman);
}

void TestLanguages::everyCoreTextKnown() {
    // Under the pseudo-translation a text of the table changes and one it lacks does not: each
    // text the core builds for the windows must change. A text changed in the core alone would
    // stay English.
    QCoreApplication::installTranslator(new TPseudoTranslator); // removed and deleted by cleanup
    std::vector<std::string> aTexts = {Texts::AppTitle,
                                       Texts::ConfirmCaption,
                                       Texts::AskClearsMeasurements,
                                       Texts::AskSaveMeasurements,
                                       Texts::AskCloseWhileRunning,
                                       Texts::LoggerWaitsInBootloader,
                                       Texts::LoggerWaitsSerialUnknown,
                                       Texts::SerialUnknownOutcome,
                                       Texts::RestartNotConfirmed,
                                       Texts::CheckRestartedLogger,
                                       Texts::CheckSilentLogger,
                                       Texts::FileNotReadable,
                                       StartText("COM3"),
                                       PinQuestionText(42, "2026-12-01 08:00"),
                                       PinNotTakenText(42, "2026-12-01 08:00"),
                                       LabelSerialText(42),
                                       SerialDiffersText(42, 43),
                                       DoneText(1)};
    for (const char* s : FirmwareColumns)
        aTexts.push_back(s);
    // Every notification's texts, the reason of a port that cannot be opened among them.
    iFwIndex = 1;
    for (std::int32_t iCode = 0; iCode <= 40; ++iCode) {
        for (const std::int32_t iValue : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
            for (const TStep& step : NotificationSteps(iCode, iCode == Notify::Status ? iValue : 1,
                                                       "COM3", PortReason::NoDevice)) {
                if (!step.sText.empty() && step.action != TAction::Title)
                    aTexts.push_back(step.sText);
            }
        }
    }
    // The history's words for a run.
    TJournalRun run;
    for (const TRunFact& fact : RunFacts(run))
        aTexts.push_back(fact.sName);
    aTexts.push_back(RunOutcome(run));
    for (const bool b : {false, true}) {
        run.iStatus = 0;
        run.bLeftInBootloader = b;
        aTexts.push_back(LeftInBootloaderText(run));
    }
    QStringList aUnknown;
    for (const std::string& s : aTexts) {
        for (const QString& sLine : QString::fromStdString(s).split("\r\n")) {
            if (TrCore(sLine) == sLine)
                aUnknown << sLine;
        }
    }
    aUnknown.removeDuplicates();
    QVERIFY2(aUnknown.isEmpty(), qPrintable(aUnknown.join("\n")));
}

void TestLanguages::pseudoTranslationFits_data() {
    QTest::addColumn<bool>("bInternal");
    QTest::addColumn<QStringList>("aParams");
    QTest::newRow("operator") << false << QStringList{};
    QTest::newRow("internal, files") << true << QStringList{"f:+"};
}

void TestLanguages::pseudoTranslationFits() {
    QFETCH(bool, bInternal);
    QFETCH(QStringList, aParams);
    TOptionStore store(bInternal);
    QCoreApplication::installTranslator(new TPseudoTranslator); // removed and deleted by cleanup
    std::vector<std::string> a;
    for (const QString& s : aParams)
        a.push_back(s.toStdString());
    TRig rig({}, a);
    TfrmMain& w = *rig.main;
    QVERIFY2(w.btnProg->text().startsWith("Üpdáté"), qPrintable(w.btnProg->text()));
    QStringList aFaults = Faults(w);
    // The texts the core hands over, in the status bar and the report.
    w.SetStatusText(Texts::FileNotReadable);
    QVERIFY(w.StatusText().startsWith("Ábórtéd"));
    aFaults += Faults(*frmProtocol);

    TfrmMessage message(&w);
    message.Prepare("Update Kelvo model 26114 V5.138 succesfully completed.", 0, 0, 444, 300);
    aFaults += Faults(message);
    TfrmInfo info(&w);
    info.Prepare(0, 0, 300, -1);
    aFaults += Faults(info);
    aFaults += QuestionTexts(w).mid(3);

    TfrmStation station(TStationWindowSettings{});
    aFaults += Faults(station);
    // A tile in each of its states.
    TStationTile tile;
    tile.sPort = "/dev/ttyUSB0";
    tile.state = TStationPort::Running;
    tile.bHasRun = true;
    tile.sStage = "reading the hardware";
    tile.iPercent = 42;
    tile.iSecondsLeft = 70;
    tile.iSerial = 4000123;
    tile.sImage = "Kelvo model 26114 V5.138";
    QWidget tiles;
    tiles.setObjectName("tiles");
    auto* pTile = new TStationTileWidget(&tiles);
    pTile->resize(pTile->sizeHint());
    for (const TStationPort state :
         {TStationPort::Running, TStationPort::Waiting, TStationPort::Idle, TStationPort::Absent}) {
        tile.state = state;
        tile.bEnded = state == TStationPort::Idle;
        pTile->Show(tile, false, {});
        tiles.resize(tiles.sizeHint().expandedTo(pTile->sizeHint()));
        pTile->resize(pTile->sizeHint());
        aFaults += Faults(tiles);
    }

    TfrmHistory history;
    aFaults += Faults(history);
    QVERIFY2(aFaults.isEmpty(), qPrintable(aFaults.join("\n")));
}

QTEST_MAIN(TestLanguages)
#include "test_languages.moc"
