#include "ui/uCoreTexts.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <vector>

namespace {

// The translation context of the core's texts.
constexpr const char* Context = "TCoreTexts";

// Each text the core may show in a window, in English as the core builds it. %1 and %2 stand for
// the parts that vary (numbers, ports, names, the system's words); they are translated again on
// their own, so a reason inside a sentence is translated too. The first pattern that matches a
// whole line wins: the specific ones come before the general ones that would match them too.
constexpr const char* Patterns[] = {
    // The program's title and the question box.
    QT_TRANSLATE_NOOP("TCoreTexts", "Kelvo Firmware Update"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Confirm"),
    // The questions before an update and before closing during one.
    QT_TRANSLATE_NOOP("TCoreTexts", "This update clears all measurements!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Do you really continue ?"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Do you save your measurements ?"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Do you really continue without saving ?"),
    QT_TRANSLATE_NOOP("TCoreTexts", "The update is not finished!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Do you really close the program ?"),
    // The notes at the end of a run.
    QT_TRANSLATE_NOOP("TCoreTexts",
                      "The logger is waiting in its bootloader: run the update again to finish "
                      "it."),
    QT_TRANSLATE_NOOP("TCoreTexts",
                      "The logger is waiting in its bootloader, where it does not tell its serial "
                      "number: update it again with the serial number from its label "
                      "(kelvo-update --serial N, or the serial number field of the internal "
                      "mode)."),
    QT_TRANSLATE_NOOP("TCoreTexts", "in its bootloader, serial unknown: update it with --serial"),
    QT_TRANSLATE_NOOP("TCoreTexts",
                      "The port was lost while the logger restarted: restart could not be "
                      "confirmed (plug it in again to check)."),
    QT_TRANSLATE_NOOP("TCoreTexts",
                      "Every line was programmed and the finish request sent; whether the logger "
                      "restarted into its new firmware is unknown. Plug it in again: a logger that "
                      "still waits in its bootloader needs the update again."),
    QT_TRANSLATE_NOOP("TCoreTexts",
                      "The logger did not answer: check the cable, that the logger is switched on "
                      "and its battery is not empty, that this is the logger's port, and that no "
                      "other program uses the port."),
    QT_TRANSLATE_NOOP("TCoreTexts", "Aborted because the firmware file could not be read!"),
    // The status codes' texts.
    QT_TRANSLATE_NOOP("TCoreTexts", "Aborted because serial port \"%1\" is not ready!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Aborted because error when reading/writing to serial port!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Process cancelled!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Aborted because no update is available for this logger!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Aborted because the logger is not ready!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Aborted because last line is wrong !"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Aborted because conversion error!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Repeat because programming error!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Update was not successfull!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Aborted because the logger transmitted an invalid answer!"),
    QT_TRANSLATE_NOOP("TCoreTexts",
                      "There is no update available or the logger has another update ID!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Only read update info!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Fatal Exception has occurred!"),
    // The report's and the status bar's lines during an update.
    QT_TRANSLATE_NOOP("TCoreTexts", "Start at serial port \"%1\""),
    QT_TRANSLATE_NOOP("TCoreTexts", "Progress %1%"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Aborted because programming error at line %1 !"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Aborted because conversion error at line  %1 !"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Repeat update because communication error!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Update class %1 [%2]"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Update Info %1"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Update %1 V%2 succesfully completed."),
    QT_TRANSLATE_NOOP("TCoreTexts", "Update %1"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Class %1 [%2]"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Version %1"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Platform %1 [%2]"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Print %1 [%2]"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Info %1"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Check %1"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Vector table is saved."),
    QT_TRANSLATE_NOOP("TCoreTexts", "Vector table is programmed."),
    QT_TRANSLATE_NOOP("TCoreTexts", "Reason: %1"),
    // The serial number of a logger in its bootloader.
    QT_TRANSLATE_NOOP("TCoreTexts",
                      "The update of %1 on this port was interrupted and left the logger %2 in its "
                      "bootloader. The logger on the port waits in its bootloader with the same "
                      "hardware, but the port tells nothing that shows it is the same logger."),
    QT_TRANSLATE_NOOP("TCoreTexts", "Is the serial number on its label %1 ?"),
    QT_TRANSLATE_NOOP("TCoreTexts",
                      "Serial number %1 of the interrupted update of %2 not taken: only the port "
                      "name ties that update to this logger"),
    QT_TRANSLATE_NOOP("TCoreTexts",
                      "Serial number %1 taken from the interrupted update of %2, which read it "
                      "before the logger was left in its bootloader"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Serial number %1 from the logger's label"),
    QT_TRANSLATE_NOOP("TCoreTexts",
                      "Not updated: the logger reports serial number %1, not %2 as given from its "
                      "label."),
    QT_TRANSLATE_NOOP("TCoreTexts", "Serial number %1"),
    // The outcomes of runs that ended otherwise.
    QT_TRANSLATE_NOOP("TCoreTexts", "Gave up after %1 repeats: communication error!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Gave up after %1 repeats: programming error!"),
    QT_TRANSLATE_NOOP("TCoreTexts", "The update program ended unexpectedly: %1."),
    QT_TRANSLATE_NOOP("TCoreTexts", "it did not exit by itself"),
    // The update journal's warnings.
    QT_TRANSLATE_NOOP("TCoreTexts", "warning: the update journal is not written: %1"),
    QT_TRANSLATE_NOOP("TCoreTexts", "warning: the update journal is not written any more: %1"),
    QT_TRANSLATE_NOOP("TCoreTexts",
                      "warning: the update journal's row %1 could not be completed: %2"),
    // Why a port cannot be opened or used.
    QT_TRANSLATE_NOOP("TCoreTexts", "no such device"),
    QT_TRANSLATE_NOOP("TCoreTexts", "in use by another program"),
    QT_TRANSLATE_NOOP("TCoreTexts", "in use by another program: %1"),
    QT_TRANSLATE_NOOP("TCoreTexts", "permission denied"),
    QT_TRANSLATE_NOOP("TCoreTexts", "not a serial device"),
    QT_TRANSLATE_NOOP("TCoreTexts", "the device was disconnected"),
    QT_TRANSLATE_NOOP("TCoreTexts", "the device was disconnected (%1)"),
    // A chosen firmware file that cannot be used. The defects of single lines keep their
    // technical words (addresses, records, checksums).
    QT_TRANSLATE_NOOP("TCoreTexts", "Firmware file '%1' does not exist"),
    QT_TRANSLATE_NOOP("TCoreTexts", "'%1' is a folder, not a firmware file"),
    QT_TRANSLATE_NOOP("TCoreTexts", "'%1' is not a regular file"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Firmware file '%1' is larger than 4 MiB"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Cannot read firmware file '%1': %2"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Firmware file '%1' is empty"),
    QT_TRANSLATE_NOOP("TCoreTexts", "'%1' is not a firmware file (binary data)"),
    QT_TRANSLATE_NOOP("TCoreTexts",
                      "'%1' is not a firmware file: its first line must be \"bootloader=2\" or "
                      "\"bootloader=3\", not %2"),
    QT_TRANSLATE_NOOP("TCoreTexts", "a blank line"),
    QT_TRANSLATE_NOOP("TCoreTexts", "line %1: %2"),
    // The stages of an update on a port of the workshop station.
    QT_TRANSLATE_NOOP("TCoreTexts", "starting"),
    QT_TRANSLATE_NOOP("TCoreTexts", "repeat %1"),
    QT_TRANSLATE_NOOP("TCoreTexts", "checking"),
    QT_TRANSLATE_NOOP("TCoreTexts", "identifying"),
    QT_TRANSLATE_NOOP("TCoreTexts", "reading the hardware"),
    QT_TRANSLATE_NOOP("TCoreTexts", "choosing the image"),
    QT_TRANSLATE_NOOP("TCoreTexts", "programming"),
    QT_TRANSLATE_NOOP("TCoreTexts", "finishing"),
    QT_TRANSLATE_NOOP("TCoreTexts", "repeating"),
    QT_TRANSLATE_NOOP("TCoreTexts", "done"),
    QT_TRANSLATE_NOOP("TCoreTexts", "gave up"),
    QT_TRANSLATE_NOOP("TCoreTexts", "cancelled"),
    QT_TRANSLATE_NOOP("TCoreTexts", "failed (%1)"),
    // The workshop station's ports.
    QT_TRANSLATE_NOOP("TCoreTexts", "settling: held by %1"),
    QT_TRANSLATE_NOOP("TCoreTexts", "settling: %1"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Waiting for its turn: %1 updates run at once"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Logger unplugged"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Logger plugged in"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Not started: the station was stopped before its turn."),
    QT_TRANSLATE_NOOP("TCoreTexts", "Not started: the station had made its %1 updates (--count)."),
    // The history: a run's outcome, whether it left the logger in its bootloader, the names of
    // its recorded facts.
    QT_TRANSLATE_NOOP("TCoreTexts", "interrupted (the run ended without recording its outcome)"),
    QT_TRANSLATE_NOOP("TCoreTexts", "maybe"),
    QT_TRANSLATE_NOOP("TCoreTexts", "unknown (restart not confirmed)"),
    QT_TRANSLATE_NOOP("TCoreTexts", "yes"),
    QT_TRANSLATE_NOOP("TCoreTexts", "no"),
    QT_TRANSLATE_NOOP("TCoreTexts", "started"),
    QT_TRANSLATE_NOOP("TCoreTexts", "ended"),
    QT_TRANSLATE_NOOP("TCoreTexts", "program"),
    QT_TRANSLATE_NOOP("TCoreTexts", "version"),
    QT_TRANSLATE_NOOP("TCoreTexts", "computer"),
    QT_TRANSLATE_NOOP("TCoreTexts", "port"),
    QT_TRANSLATE_NOOP("TCoreTexts", "converter"),
    QT_TRANSLATE_NOOP("TCoreTexts", "serial"),
    QT_TRANSLATE_NOOP("TCoreTexts", "application"),
    QT_TRANSLATE_NOOP("TCoreTexts", "class"),
    QT_TRANSLATE_NOOP("TCoreTexts", "platform"),
    QT_TRANSLATE_NOOP("TCoreTexts", "print"),
    QT_TRANSLATE_NOOP("TCoreTexts", "bootloader class"),
    QT_TRANSLATE_NOOP("TCoreTexts", "bootloader version"),
    QT_TRANSLATE_NOOP("TCoreTexts", "entry"),
    QT_TRANSLATE_NOOP("TCoreTexts", "image"),
    QT_TRANSLATE_NOOP("TCoreTexts", "file"),
    QT_TRANSLATE_NOOP("TCoreTexts", "file sha256"),
    QT_TRANSLATE_NOOP("TCoreTexts", "lines sent"),
    QT_TRANSLATE_NOOP("TCoreTexts", "repeats"),
    QT_TRANSLATE_NOOP("TCoreTexts", "status"),
    QT_TRANSLATE_NOOP("TCoreTexts", "outcome"),
    QT_TRANSLATE_NOOP("TCoreTexts", "left in bootloader"),
    QT_TRANSLATE_NOOP("TCoreTexts", "reason"),
    // The columns of the firmware overview.
    QT_TRANSLATE_NOOP("TCoreTexts", "Firmware"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Version"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Platform"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Print"),
    QT_TRANSLATE_NOOP("TCoreTexts", "Date"),
    QT_TRANSLATE_NOOP("TCoreTexts", "BL"),
};

struct TPattern {
    const char* sSource;
    QRegularExpression match; // the whole line, a group for each %1 and %2
};

// The patterns as expressions, made once.
const std::vector<TPattern>& CompiledPatterns() {
    static const std::vector<TPattern> aPatterns = [] {
        static const QRegularExpression placeholder("%([12])");
        std::vector<TPattern> a;
        for (const char* sSource : Patterns) {
            const QString s = QString::fromUtf8(sSource);
            QString sExpression;
            qsizetype iFrom = 0;
            for (auto it = placeholder.globalMatch(s); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                sExpression += QRegularExpression::escape(s.mid(iFrom, m.capturedStart() - iFrom));
                sExpression += "(.*)";
                iFrom = m.capturedEnd();
            }
            sExpression += QRegularExpression::escape(s.mid(iFrom));
            a.push_back(
                {sSource, QRegularExpression(QRegularExpression::anchoredPattern(sExpression))});
        }
        return a;
    }();
    return aPatterns;
}

QString TrLine(const QString& sLine) {
    if (sLine.isEmpty())
        return sLine;
    for (const TPattern& p : CompiledPatterns()) {
        const QRegularExpressionMatch m = p.match.match(sLine);
        if (!m.hasMatch())
            continue;
        const QString sText = QCoreApplication::translate(Context, p.sSource);
        // Each part is shorter than the line, so the recursion ends.
        switch (m.lastCapturedIndex()) {
        case 0:
            return sText;
        case 1:
            return sText.arg(TrLine(m.captured(1)));
        default:
            return sText.arg(TrLine(m.captured(1)), TrLine(m.captured(2)));
        }
    }
    return sLine;
}

} // namespace

QString TrCore(const QString& sText) {
    // Line by line, the breaks ("\r\n" or "\n") kept as they are.
    static const QRegularExpression lineBreak("\r?\n");
    QString sResult;
    qsizetype iFrom = 0;
    for (auto it = lineBreak.globalMatch(sText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sResult += TrLine(sText.mid(iFrom, m.capturedStart() - iFrom)) + m.captured();
        iFrom = m.capturedEnd();
    }
    return sResult + TrLine(sText.mid(iFrom));
}

QString TrCore(const std::string& sText) {
    return TrCore(QString::fromStdString(sText));
}

QString TrCore(const char* sText) {
    return TrCore(QString::fromUtf8(sText));
}

QString TrShown(const std::string& sText) {
    return TrCore(sText).replace("\r\n", "\n");
}
