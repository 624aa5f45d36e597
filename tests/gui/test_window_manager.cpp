// The windows as the operator meets them on a desktop: on a real X server with a window manager
// (run-under-wm.sh), which frames the windows some time after they are shown, places them by
// their frames, stacks them and hands out the keyboard focus. Placement by the outer rectangle,
// the stacking order, the focus and a close through the window manager can only be seen there.
// The station's updates run in kelvo-update children against simulated loggers plugged into a
// device folder of the test's own.
#include "frontend/uNotifyTexts.h"
#include "tests/gui/GuiSupport.h"
#include "tests/support/Process.h"
#include "ui/uHistoryWindow.h"
#include "ui/uInfo.h"
#include "ui/uMessage.h"
#include "ui/uProtocol.h"
#include "ui/uStationWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <map>
#include <memory>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The window's frame as the window system has it now.
QRect Frame(const QWidget& w) {
    return w.windowHandle() != nullptr ? w.windowHandle()->frameGeometry() : QRect();
}

QString Describe(const char* sName, const QWidget& w) {
    const QRect r = Frame(w);
    return QString("%1 %2,%3 %4x%5")
        .arg(sName)
        .arg(r.left())
        .arg(r.top())
        .arg(r.width())
        .arg(r.height());
}

// The machine may be busy: the window manager and the children get their time.
constexpr int WaitMs = 60000;

bool Framed(const QWidget& w) {
    return w.windowHandle() != nullptr && w.windowHandle()->frameMargins().top() > 0;
}

// A window shown as the program shows it, active, and framed by the window manager.
bool StartWindow(QWidget& w) {
    w.show();
    return QTest::qWaitForWindowActive(&w, 5000) &&
           QTest::qWaitFor([&] { return Framed(w); }, 2000);
}

bool StartMain(TfrmMain& w) {
    return StartWindow(w);
}

// The managed windows from bottom to top, as the window manager stacks them
// (_NET_CLIENT_LIST_STACKING of the root window, read with xprop).
QList<WId> Stacking() {
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    QList<WId> a;
    if (!xprop.waitForFinished(10000))
        return a;
    static const QRegularExpression rId("0x[0-9a-fA-F]+");
    const QString sOut = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    for (const QRegularExpressionMatch& m : rId.globalMatch(sOut))
        a << static_cast<WId>(m.captured().toULongLong(nullptr, 16));
    return a;
}

// True when the window manager stacks top above below.
bool Above(const QWidget& top, const QWidget& below) {
    const QList<WId> a = Stacking();
    const qsizetype iTop = a.indexOf(top.winId());
    const qsizetype iBelow = a.indexOf(below.winId());
    return iTop >= 0 && iBelow >= 0 && iTop > iBelow;
}

// Asks the window manager to close the window, as its close button does: _NET_CLOSE_WINDOW
// (wmctrl), after which the window manager sends the window WM_DELETE_WINDOW.
bool CloseThroughWindowManager(const QWidget& w) {
    return QProcess::execute("wmctrl", {"-i", "-c", "0x" + QString::number(w.winId(), 16)}) == 0;
}

// How a question box came: what it asked, whether the window manager framed and focused it, and
// whether it stood above its window.
struct TQuestionSeen {
    bool bSeen = false;
    bool bActive = false;  // framed and the active window
    bool bFocused = false; // the keyboard focus in the box
    bool bOnTop = false;   // stacked above its window
    QString sText;
    QString sDefault; // the default button's text
};

// Answers the next question box (a modal QMessageBox) with the given button once the window
// manager has framed and focused it, and notes how it came. The question runs its own event
// loop, so the answer comes from a timer.
class TQuestionAnswerer {
public:
    TQuestionAnswerer(const QWidget& owner, QMessageBox::StandardButton answer) {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this, &owner, answer] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (pBox == nullptr || !pBox->isVisible())
                return;
            FTimer.stop();
            seen.bActive =
                QTest::qWaitFor([&] { return Framed(*pBox) && pBox->isActiveWindow(); }, 5000);
            QTest::qWait(200); // the window manager has settled
            seen.bActive = seen.bActive && pBox->isActiveWindow();
            seen.bFocused = pBox->isAncestorOf(QApplication::focusWidget());
            seen.bOnTop = Above(*pBox, owner);
            seen.sText = pBox->text();
            seen.sDefault = pBox->defaultButton() ? pBox->defaultButton()->text() : QString();
            seen.bSeen = true;
            pBox->button(answer)->click();
        });
        FTimer.start();
    }
    // True once the box has been answered.
    bool Wait() {
        return QTest::qWaitFor([this] { return seen.bSeen; }, WaitMs);
    }

    TQuestionSeen seen;

private:
    QTimer FTimer;
};

QString Shown(const char* sText) {
    return QString(sText).replace("\r\n", "\n");
}

} // namespace

class TestWindowManager : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startUp_data();
    void startUp();
    void messageBox();
    void overviewAtFirstShowing();
    void historyComesToTheFront();

    void init();
    void cleanup();
    void stationFramedAndFocused();
    void cancelAllQuestionOnTop();
    void closeStationWhileUpdating();

private:
    // Two loggers plugged in at the real line speed, so that their updates run for minutes;
    // the station window started with them (as --station --yes starts it), active and framed,
    // with both updates running.
    std::unique_ptr<TfrmStation> StartStation();
    std::string Port(const std::string& sName) const { return (FDevDir / sName).string(); }

    std::unique_ptr<QTemporaryDir> FTmp;
    fs::path FDevDir;
    std::map<std::string, std::unique_ptr<TSimProcess>> FSims;
};

void TestWindowManager::initTestCase() {
    if (QGuiApplication::platformName() != "xcb")
        QSKIP("needs an X server with a window manager: run through run-under-wm.sh");
}

void TestWindowManager::startUp_data() {
    QTest::addColumn<bool>("bInternal");
    QTest::newRow("normal: no report window") << false;
    // The frames arrive at their own time: a few starts, so that a race shows.
    for (const char* sRow :
         {"internal: report docked, start 1", "internal: start 2", "internal: start 3"})
        QTest::newRow(sRow) << true;
}

void TestWindowManager::startUp() {
    QFETCH(bool, bInternal);
    TOptionStore store(bInternal);
    TRig rig;
    TfrmMain& w = *rig.main;
    QVERIFY(StartMain(w));

    const auto bDocked = [&] {
        const QRect rMain = Frame(w);
        const QRect rReport = Frame(*frmProtocol);
        return frmProtocol->isVisible() && rReport.left() == rMain.left() &&
               rReport.top() == rMain.top() + rMain.height() && rReport.width() == rMain.width();
    };
    const auto sPlaces = [&] {
        return Describe("main", w) + ", " + Describe("report", *frmProtocol);
    };
    if (bInternal) {
        // Under the main window with its frame: the same left edge and outer width, the report's
        // frame on the main window's bottom edge, not over it.
        QTRY_VERIFY2_WITH_TIMEOUT(bDocked(), qPrintable(sPlaces()), 3000);
    }
    // Once everything has settled: still in place, and the keyboard focus is the main window's.
    QTest::qWait(300);
    QCOMPARE(frmProtocol->isVisible(), bInternal);
    if (bInternal) {
        QVERIFY2(bDocked(), qPrintable(sPlaces()));
        QVERIFY(!Frame(*frmProtocol).intersects(Frame(w)));
    }
    QCOMPARE(QApplication::activeWindow(), &w);
    QVERIFY(!frmProtocol->isActiveWindow());
}

void TestWindowManager::messageBox() {
    TOptionStore store(false);
    TRig rig;
    TfrmMain& w = *rig.main;
    w.OnResultBox = nullptr; // the program's own message window
    QVERIFY(StartMain(w));

    // Over the lower part of the main window: 10 pixels inside it left, right and at the bottom,
    // frames counted, from its first showing on.
    const auto bPlaced = [&] {
        const QRect rMain = Frame(w);
        const QRect rBox = Frame(*frmMessage);
        return frmMessage->isVisible() && frmMessage->windowHandle()->frameMargins().top() > 0 &&
               rBox.left() == rMain.left() + 10 && rBox.width() == rMain.width() - 20 &&
               rBox.top() + rBox.height() == rMain.top() + rMain.height() - 10;
    };
    // The first showing, when the frame comes only after the box is shown, and the next one.
    for (int iShowing = 1; iShowing <= 2; ++iShowing) {
        bool bInPlace = false;
        bool bStays = false;
        bool bActive = false;
        QString sPlaces;
        QTimer::singleShot(0, &w, [&] {
            bInPlace = QTest::qWaitFor(bPlaced, 3000);
            QTest::qWait(200);
            bStays = bPlaced();
            bActive = frmMessage->isActiveWindow();
            sPlaces = Describe("main", w) + ", " + Describe("message", *frmMessage);
            frmMessage->Button1->click();
        });
        w.ShowResultBox("Process cancelled!");
        const QByteArray sWhere =
            QString("showing %1: %2").arg(iShowing).arg(sPlaces).toLocal8Bit();
        QVERIFY2(bInPlace, sWhere);
        QVERIFY2(bStays, sWhere);
        QVERIFY2(bActive, sWhere);
        QVERIFY(!frmMessage->isVisible());
    }
}

void TestWindowManager::overviewAtFirstShowing() {
    TOptionStore store(false);
    TRig rig;
    TfrmMain& w = *rig.main;
    QVERIFY(StartMain(w));

    // On the main window's top-left corner with its outer height, from its first showing on.
    const auto bPlaced = [&] {
        const QRect rMain = Frame(w);
        const QRect rInfo = Frame(*frmInfo);
        return frmInfo->isVisible() && frmInfo->windowHandle()->frameMargins().top() > 0 &&
               rInfo.topLeft() == rMain.topLeft() && rInfo.height() == rMain.height();
    };
    bool bInPlace = false;
    QString sPlaces;
    QTimer::singleShot(0, &w, [&] {
        bInPlace = QTest::qWaitFor(bPlaced, 3000);
        sPlaces = Describe("main", w) + ", " + Describe("overview", *frmInfo);
        frmInfo->accept();
    });
    w.menInfoFirmware->trigger();
    QVERIFY2(bInPlace, qPrintable(sPlaces));
}

// Opened from the menu, the history window comes in front of the main window with the keyboard
// focus; opened again from behind the main window, it comes in front again.
void TestWindowManager::historyComesToTheFront() {
    TOptionStore store(false);
    TRig rig;
    TfrmMain& w = *rig.main;
    QVERIFY(StartMain(w));
    for (int iOpening = 1; iOpening <= 2; ++iOpening) {
        w.menWorkshopHistory->trigger();
        QVERIFY(frmHistory != nullptr);
        const QByteArray sWhere = QString("opening %1").arg(iOpening).toLocal8Bit();
        QVERIFY2(QTest::qWaitFor(
                     [&] { return Framed(*frmHistory) && frmHistory->isActiveWindow(); }, 5000),
                 sWhere);
        QVERIFY2(QTest::qWaitFor([&] { return Above(*frmHistory, w); }, 3000), sWhere);
        QTest::qWait(200);
        QVERIFY2(frmHistory->isActiveWindow(), sWhere);
        // The operator goes back to the main window, which covers the history window.
        w.raise();
        w.activateWindow();
        QVERIFY2(QTest::qWaitForWindowActive(&w, 5000), sWhere);
        QVERIFY2(QTest::qWaitFor([&] { return Above(w, *frmHistory); }, 3000), sWhere);
    }
}

void TestWindowManager::init() {
    FTmp = std::make_unique<QTemporaryDir>();
    QVERIFY(FTmp->isValid());
    FDevDir = fs::path(FTmp->path().toStdString()) / "dev";
    fs::create_directories(FDevDir);
    // The slots' labels in a settings folder of the test's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FTmp->filePath("settings"));
}

void TestWindowManager::cleanup() {
    FSims.clear();
    FTmp.reset();
}

std::unique_ptr<TfrmStation> TestWindowManager::StartStation() {
    for (int i = 0; i < 2; ++i) {
        const std::string sName = "ttyUSB" + std::to_string(i);
        const fs::path folder = fs::path(FTmp->path().toStdString()) / sName;
        fs::create_directories(folder);
        FSims[sName] = std::make_unique<TSimProcess>(
            KELVO_SIM_EXE, folder,
            std::vector<std::string>{"--serial", std::to_string(320201 + i), "--baud", "9600",
                                     "--link", Port(sName)});
    }
    TStationWindowSettings settings;
    settings.sDevDir = FDevDir.string();
    settings.sProgram = KELVO_UPDATE_EXE;
    settings.bYes = true;
    settings.tKillAfter = 3s;
    auto w = std::make_unique<TfrmStation>(std::move(settings));
    w->OnErrorBox = [](const std::string& sText) {
        QFAIL(sText.c_str());
    };
    if (!StartWindow(*w) || !w->StartStation())
        return nullptr;
    if (!QTest::qWaitFor([&] { return w->View().tally.iRunning == 2; }, WaitMs))
        return nullptr;
    return w;
}

// The station window with its tiles: framed, and it keeps the keyboard focus while its tiles
// come and change.
void TestWindowManager::stationFramedAndFocused() {
    auto w = StartStation();
    QVERIFY(w != nullptr);
    for (const char* sName : {"ttyUSB0", "ttyUSB1"}) {
        QTRY_VERIFY_WITH_TIMEOUT(
            w->Tile(Port(sName)) != nullptr && w->Tile(Port(sName))->isVisible(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(w->Tile(Port(sName))->lblState->text().startsWith("programming"),
                                 WaitMs);
    }
    QVERIFY(Framed(*w));
    QCOMPARE(QApplication::activeWindow(), w.get());
    QVERIFY(w->isAncestorOf(QApplication::focusWidget()));
}

// "Cancel all" asks above the station window with the keyboard focus, "No" the default: "No"
// leaves the updates running, "Yes" cancels them.
void TestWindowManager::cancelAllQuestionOnTop() {
    auto w = StartStation();
    QVERIFY(w != nullptr);
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        TQuestionAnswerer answerer(*w, answer);
        QTest::mouseClick(w->btnCancelAll, Qt::LeftButton);
        QVERIFY(answerer.Wait());
        const TQuestionSeen& seen = answerer.seen;
        QVERIFY(seen.sText.startsWith("Do you really cancel all running updates ?"));
        QCOMPARE(seen.sDefault, QString("No"));
        QVERIFY(seen.bActive);
        QVERIFY(seen.bFocused);
        QVERIFY(seen.bOnTop);
        if (answer == QMessageBox::No) {
            QTest::qWait(500);
            QCOMPARE(w->View().tally.iRunning, std::size_t{2});
            QVERIFY(w->btnCancelAll->isEnabled());
            // Back to the station window.
            QVERIFY(QTest::qWaitForWindowActive(w.get(), 5000));
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(w->View().bDone, WaitMs);
    QVERIFY(!w->IsRunning());
    for (const char* sName : {"ttyUSB0", "ttyUSB1"})
        QCOMPARE(w->Tile(Port(sName))->lblState->text(), QString("cancelled"));
}

// Closed through the window manager while updates run, the station window asks as the main window
// does: "No" keeps it and its updates, "Yes" cancels them and closes it.
void TestWindowManager::closeStationWhileUpdating() {
    auto w = StartStation();
    QVERIFY(w != nullptr);
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        TQuestionAnswerer answerer(*w, answer);
        QVERIFY(CloseThroughWindowManager(*w));
        QVERIFY(answerer.Wait());
        const TQuestionSeen& seen = answerer.seen;
        QCOMPARE(seen.sText, Shown(Texts::AskCloseWhileRunning));
        QCOMPARE(seen.sDefault, QString("No"));
        QVERIFY(seen.bActive);
        QVERIFY(seen.bFocused);
        QVERIFY(seen.bOnTop);
        if (answer == QMessageBox::No) {
            QTest::qWait(500);
            QVERIFY(w->isVisible());
            QVERIFY(w->IsRunning());
            QCOMPARE(w->View().tally.iRunning, std::size_t{2});
            QVERIFY(QTest::qWaitForWindowActive(w.get(), 5000));
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), WaitMs);
    QVERIFY(!w->IsRunning());
}

QTEST_MAIN(TestWindowManager)
#include "test_window_manager.moc"
