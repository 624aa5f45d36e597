// The station window (kelvo-firmware-update --station --yes, offscreen) against simulated loggers
// whose port names appear in a device folder of the benchmark's own:
//  (a) the window idle with no logger: the CPU time of the whole program over ten seconds, as a
//      share of one core;
//  (b) 32 loggers paced at 96000 baud plugged in within a second: the CPU time of the window's
//      thread (the main thread) from the first plug until every update has ended, as a share of
//      one core; the updates themselves run in kelvo-update children and are not counted.
// The updates record their runs in a journal of the benchmark's own, which tells when they ended.
#include "bench/BenchSupport.h"
#include "tests/support/Process.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;
using bench::CpuSeconds;
using bench::Seconds;

namespace {

constexpr int Loggers = 32;
constexpr auto Idle = 10s;
constexpr double IdleTarget = 1.0;   // % of a core
constexpr double WindowTarget = 5.0; // % of a core

// The runs in the journal that have ended (they carry a status).
int EndedRuns(const fs::path& dir, const std::vector<std::string>& aEnv) {
    const fs::path out = dir / "history.out";
    TProcess history({KELVO_UPDATE_EXE, "--history", "--json", "--limit", "1000"}, aEnv, out);
    if (history.Wait() != 0)
        return 0;
    int n = 0;
    for (const std::string& s : ReadLines(out))
        n += s.find("\"status\":null") == std::string::npos ? 1 : 0;
    return n;
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path dir = fs::temp_directory_path() / ("kelvo-bench-sw-" + std::to_string(getpid()));
    const fs::path devDir = dir / "dev";
    fs::create_directories(devDir);
    fs::create_directories(dir / "config");
    const std::vector<std::string> aEnv{
        "KELVO_DEV_DIR=" + devDir.string(), "KELVO_JOURNAL=" + (dir / "journal.sqlite3").string(),
        "XDG_CONFIG_HOME=" + (dir / "config").string(), "QT_QPA_PLATFORM=offscreen"};
    bool bOk = true;
    const auto row = [&](const char* sName, double dValue, double dTarget) {
        const bool bMet = dValue <= dTarget;
        std::printf("%-52s %7.2f %% %7.2f %% %s\n", sName, dValue, dTarget, bMet ? "ok" : "MISSED");
        bOk = bOk && bMet;
    };
    std::printf("load average at the start: %s\n", bench::LoadAverage().c_str());

    const auto aSims = bench::StartLoggers(dir, {"--baud", "96000"}, Loggers);
    TProcess gui({KELVO_GUI_EXE, "--station", "--yes"}, aEnv, dir / "gui.out");
    const pid_t pid = gui.Pid();
    // Started and settled first: building the window is no idling.
    std::this_thread::sleep_for(2s);
    if (Ended(pid)) {
        std::printf("the station window did not start; see %s\n", (dir / "gui.out").c_str());
        return 1;
    }

    // (a) Idle.
    double dCpu0 = CpuSeconds(pid);
    std::this_thread::sleep_for(Idle);
    const double dIdle = 100 * (CpuSeconds(pid) - dCpu0) / Seconds(Idle);
    std::printf("(a) window idle for %lld s, resident set %ld kB\n",
                static_cast<long long>(Idle.count()), bench::RssKb(pid));
    row("(a) station window idle: CPU of the program", dIdle, IdleTarget);

    // (b) 32 at once.
    const double dMain0 = CpuSeconds(pid, pid);
    dCpu0 = CpuSeconds(pid);
    const auto t0 = TClock::now();
    bench::PlugWithin(
        aSims, [&](int i) { return devDir / ("ttyUSB" + std::to_string(i)); }, 1s);
    const bool bEnded = bench::WaitFor([&] { return EndedRuns(dir, aEnv) >= Loggers; }, 10min);
    const double dWall = Seconds(TClock::now() - t0);
    const double dMain = 100 * (CpuSeconds(pid, pid) - dMain0) / dWall;
    const double dAll = 100 * (CpuSeconds(pid) - dCpu0) / dWall;
    if (!bEnded) {
        std::printf("(b) the updates did not end within ten minutes\n");
        bOk = false;
    }
    std::printf("(b) %d loggers paced at 96000 baud: ended %.2f s after the first plug; the "
                "program's threads together %.2f %% of a core, resident set %ld kB\n",
                Loggers, dWall, dAll, bench::RssKb(pid));
    row("(b) 32 tiles updating: CPU of the window thread", dMain, WindowTarget);

    gui.Signal(SIGTERM);
    gui.Wait();
    std::printf("load average at the end: %s\n", bench::LoadAverage().c_str());
    fs::remove_all(dir);
    return bOk ? 0 : 1;
}
