// Windows: the workshop station window with the real port watch and kelvo-update.exe children,
// against three simulated loggers behind Wine COM ports (scripts/lib/wine-e2e.sh starts them and
// names the ports in KELVO_TEST_PORTS, kelvo-update.exe in KELVO_UPDATE_PROGRAM). The loggers
// arrive after the start, as a converter's driver adds its value to the registry's port list:
// the first is updated, the second fails its identification, the third (paced at the real line
// speed) is still being programmed when "Stop starting" and then "Cancel all" are pressed.
// Afterwards the history window shows the runs and filters them, and its CSV export is the
// command line's.
#include "tests/gui/GuiSupport.h"
#include "ui/uHistoryWindow.h"
#include "ui/uStationWindow.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Wine starts each child slowly on a busy machine: limits that only a hang reaches.
constexpr int WaitMs = 180000;

const TStationTile* FindTile(const TStationView& view, const QString& sPort) {
    for (const TStationTile& tile : view.aTiles) {
        if (QString::fromStdString(tile.sPort) == sPort)
            return &tile;
    }
    return nullptr;
}

// The journal's runs as kelvo-update.exe --history --csv gives them for one serial number, CR LF
// as LF.
QString CommandLineCsv(long long iSerial) {
    QProcess cli;
    cli.start(QString::fromStdString(StationProgram()),
              {"--history", "--csv", "--limit", QString::number(TfrmHistory::RowLimit), "--serial",
               QString::number(iSerial)});
    if (!cli.waitForFinished(WaitMs) || cli.exitCode() != 0)
        return "kelvo-update failed: " + QString::fromLocal8Bit(cli.readAllStandardError());
    return QString::fromUtf8(cli.readAllStandardOutput()).remove('\r');
}

} // namespace

class TestWineStation : public QObject {
    Q_OBJECT
private slots:
    void station();
};

void TestWineStation::station() {
    const QStringList aPorts =
        qEnvironmentVariable("KELVO_TEST_PORTS").split(',', Qt::SkipEmptyParts);
    if (aPorts.size() != 3)
        QSKIP("KELVO_TEST_PORTS names no three ports with simulated loggers behind them");
    const QString sDone = aPorts[0];
    const QString sFaulty = aPorts[1];
    const QString sPaced = aPorts[2];

    ResetGlobals();
    TOptionStore store(false);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The slots' labels in a settings folder of the test's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp.filePath("settings"));

    // As kelvo-firmware-update --station --yes starts it: no question before the updates.
    TStationWindowSettings settings;
    settings.bYes = true;
    TfrmStation w(std::move(settings));
    QStringList aQuestions;
    QStringList aErrors;
    w.OnConfirm = [&](const std::string& sQuestion, bool) {
        aQuestions << QString::fromStdString(sQuestion);
        return true;
    };
    w.OnErrorBox = [&](const std::string& sText) {
        aErrors << QString::fromStdString(sText);
    };
    int iViews = 0;
    w.OnViewShown = [&] {
        ++iViews;
    };
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY2(w.StartStation(), qPrintable(aErrors.join("; ")));
    QVERIFY(aQuestions.isEmpty());
    // The station's first view follows its first look at the ports: the loggers come after it.
    QTRY_VERIFY_WITH_TIMEOUT(iViews > 0, WaitMs);
    QVERIFY(w.View().aTiles.empty());

    std::vector<std::unique_ptr<TRegistryPort>> aArrived;
    for (int i = 0; i < aPorts.size(); ++i)
        aArrived.push_back(std::make_unique<TRegistryPort>(
            (L"\\Device\\VCP" + std::to_wstring(i)).c_str(), aPorts[i].toStdWString().c_str()));

    // The first two reach their outcome while the paced one is programmed.
    const auto bOutcomes = [&] {
        const TStationTile* pPaced = FindTile(w.View(), sPaced);
        return w.View().tally.iSucceeded == 1 && w.View().tally.iFailed == 1 && pPaced &&
               pPaced->state == TStationPort::Running && pPaced->sStage == "programming";
    };
    QTRY_VERIFY2_WITH_TIMEOUT(bOutcomes(), qPrintable(w.lblCount->text()), WaitMs);
    QVERIFY2(aErrors.isEmpty(), qPrintable(aErrors.join("; ")));
    const TStationTileWidget* pDone = w.Tile(sDone.toStdString());
    const TStationTileWidget* pFaulty = w.Tile(sFaulty.toStdString());
    QVERIFY(pDone != nullptr && pFaulty != nullptr);
    QCOMPARE(pDone->lblState->text(), QString("done"));
    QVERIFY2(pDone->lblOutcome->text().contains(
                 " done 5.138: Update Kelvo model 26113 V5.138 succesfully completed."),
             qPrintable(pDone->lblOutcome->text()));
    QCOMPARE(pFaulty->lblState->text(), QString("failed"));
    QVERIFY2(pFaulty->lblOutcome->text().contains("failed (40)"),
             qPrintable(pFaulty->lblOutcome->text()));

    // "Stop starting": the paced update goes on; "Cancel all" asks once and cancels it.
    QTest::mouseClick(w.btnStopStarting, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.View().bStopping, WaitMs);
    QVERIFY2(w.lblCount->text().contains("stopping: no new update starts"),
             qPrintable(w.lblCount->text()));
    QCOMPARE(w.View().tally.iRunning, std::size_t{1});
    QTest::mouseClick(w.btnCancelAll, Qt::LeftButton);
    QCOMPARE(aQuestions.size(), 1);
    QVERIFY(aQuestions[0].startsWith("Do you really cancel all running updates ?"));
    QTRY_VERIFY_WITH_TIMEOUT(w.View().bDone, WaitMs);
    QVERIFY(!w.IsRunning());
    QCOMPARE(w.Tile(sPaced.toStdString())->lblState->text(), QString("cancelled"));
    // The cancelled update counts among the failed ones, as on the command line.
    QVERIFY2(w.lblCount->text().startsWith("1 done, 2 failed, 0 in progress, 0 waiting") &&
                 w.lblCount->text().contains("the station has stopped"),
             qPrintable(w.lblCount->text()));

    // The history window: the three runs of this program, newest first, each with its outcome.
    TfrmHistory history;
    history.show();
    QVERIFY(QTest::qWaitFor([&] { return !history.IsReading(); }, WaitMs));
    QCOMPARE(history.Runs().size(), std::size_t{3});
    QMap<QString, int> statusOfPort;
    for (const TJournalRun& run : history.Runs()) {
        QCOMPARE(run.sProgram, std::string("kelvo-firmware-update"));
        statusOfPort[QString::fromStdString(run.sPort)] = run.iStatus ? *run.iStatus : -1;
    }
    QCOMPARE(statusOfPort, (QMap<QString, int>{{sDone, 0}, {sFaulty, 40}, {sPaced, 20}}));
    QCOMPARE(history.tblRuns->rowCount(), 3);
    // The serial numbers the updates read (the logger of the wrong class is refused before).
    QList<long long> aSerials;
    for (const TJournalRun& run : history.Runs()) {
        if (run.iSerial)
            aSerials << *run.iSerial;
    }
    QVERIFY2(aSerials.size() >= 2, qPrintable(QString::number(aSerials.size())));

    // Filtered by a serial number as the operator types it; the export is the command line's.
    for (const long long iSerial : aSerials) {
        history.edtSerial->clear();
        QTest::keyClicks(history.edtSerial, QString::number(iSerial));
        QVERIFY(QTest::qWaitFor([&] { return !history.IsReading(); }, WaitMs));
        QCOMPARE(history.tblRuns->rowCount(), 1);
        QCOMPARE(history.tblRuns->item(0, 2)->text(), QString::number(iSerial));
        const QString sFile = tmp.filePath(QString("export-%1.csv").arg(iSerial));
        history.OnChooseExportFile = [&] {
            return sFile;
        };
        history.btnExport->click();
        QFile file(sFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString sExported = QString::fromUtf8(file.readAll()).remove('\r');
        const QList<QStringList> aRecords = ParseCsv(sExported);
        QCOMPARE(aRecords.size(), 2);
        QCOMPARE(aRecords[0].size(), 24);
        QCOMPARE(aRecords[0][0], QString("started"));
        QCOMPARE(aRecords[1].size(), 24);
        QVERIFY2(aRecords[1].contains(QString::number(iSerial)), qPrintable(aRecords[1].join(',')));
        QCOMPARE(sExported, CommandLineCsv(iSerial));
    }
}

QTEST_MAIN(TestWineStation)
#include "test_wine_station_win32.moc"
