// What the GUI tests share: a worker without the protocol's waits, the simulated logger behind
// the fake port, a main window whose dialogs are answered by the test, the option store, a CSV
// reader and (Windows) a port in the registry's port list.
#pragma once

#include "device/uKelvoCommThread.h"
#include "sim/uLoggerModel.h"
#include "tests/support/FakeSerial.h"
#include "ui/uMain.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The update procedure without its fixed waits. While bHold is set, every wait blocks until the
// operator cancels: the update then stands still with its port open.
class TTestKelvo : public TKelvoCommThread {
public:
    using TKelvoCommThread::TKelvoCommThread;
    static inline std::atomic<bool> bHold{false};
    static inline std::atomic<int> iWaiting{0};

protected:
    void Sleep(std::int32_t iMs) override;
};

// Puts the update options, the catalogue selection and the worker class back to their start.
void ResetGlobals();

// The internal-mode store holding the code iCode, or nothing, for the test's time. POSIX:
// XDG_CONFIG_HOME pointing at a store with "intern=<iCode>", or at an empty folder. Windows: the
// value "intern" under HKCU "Software\Orlenta\Quarn", put back as it was at the end.
class TOptionStore {
public:
    explicit TOptionStore(bool bInternal, long long iCode = 7315);
    ~TOptionStore();
    TOptionStore(const TOptionStore&) = delete;
    TOptionStore& operator=(const TOptionStore&) = delete;

private:
    QTemporaryDir FDir;
    std::optional<std::uint32_t> FiBefore;  // Windows: the value found at the start
    std::optional<std::uint32_t> FiWritten; // Windows: the value this store holds
};

// Answers the window's questions with "Yes", keeping them in aQuestions, and keeps its result
// messages in aMessages.
void RecordDialogs(TfrmMain& w, QStringList& aQuestions, QStringList& aMessages);

// One main window with its secondary windows, driven against the simulated logger.
struct TRig {
    explicit TRig(TLoggerConfig config = {}, std::vector<std::string> aParams = {},
                  std::string sDevDir = "/nonexistent-dev");
    ~TRig();

    // The report lines without their time prefix.
    QStringList Report() const;
    // Waits until the update has ended (idle, no restart pending).
    bool WaitIdle(int iTimeoutMs = 10000);

    TLoggerModel model;
    TFakeSerial fake;
    std::atomic<int> iOpens{0};
    std::vector<std::string> aQuestions;
    std::vector<std::string> aMessages;
    bool bAnswer = true;
    std::unique_ptr<TfrmMain> main;
};

// A firmware file with the given header lines (and the end record as its only image line).
std::string WriteFwFile(const QTemporaryDir& dir, const std::string& sName,
                        const std::string& sHeader);

// The labels and buttons of w whose size is smaller than their text needs, each described with
// its class, name, size and size hint.
QStringList Clipped(const QWidget& w);

// A minimal RFC 4180 reader: the records and their fields (records end with LF).
QList<QStringList> ParseCsv(const QString& s);

#ifdef _WIN32
// One value of the registry's port list (HKLM "HARDWARE\DEVICEMAP\SERIALCOMM", sDevice = sCom)
// for the object's time, as a USB serial converter's driver adds it when the converter arrives.
class TRegistryPort {
public:
    TRegistryPort(const wchar_t* sDevice, const wchar_t* sCom);
    ~TRegistryPort() { Remove(); }
    TRegistryPort(const TRegistryPort&) = delete;
    TRegistryPort& operator=(const TRegistryPort&) = delete;
    // The value removed, as the driver does when the converter leaves.
    void Remove();

private:
    std::wstring FsDevice;
};
#endif
