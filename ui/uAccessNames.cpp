#include "ui/uAccessNames.h"

#include "ui/uInfo.h"
#include "ui/uMain.h"
#include "ui/uMessage.h"
#include "ui/uProtocol.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

// The translation context of the main window's, the report's, the message's and the overview's
// names for assistive technology.
class TAccessNames {
    Q_DECLARE_TR_FUNCTIONS(TAccessNames)
};

void Describe(QWidget& w, const QString& sName, const QString& sDescription) {
    w.setAccessibleName(sName);
    w.setAccessibleDescription(sDescription);
}

void SetAccelerator(QAbstractButton& button, const QKeySequence& key) {
    button.setShortcut(key);
    // Told to the reader of the tooltip and to assistive technology, since the caption cannot
    // underline a letter.
    button.setToolTip(button.toolTip().isEmpty()
                          ? key.toString(QKeySequence::NativeText)
                          : button.toolTip() + " (" + key.toString(QKeySequence::NativeText) + ")");
}

void DescribeControls(TfrmMain& w) {
    Describe(w, TAccessNames::tr("Kelvo Firmware Update"),
             TAccessNames::tr("Updates the firmware of a Kelvo logger"));
    Describe(*w.menuBar(), TAccessNames::tr("Menu bar"),
             TAccessNames::tr("Info and Workshop menus"));
    Describe(*w.Panel1, TAccessNames::tr("Update controls"),
             TAccessNames::tr("Port, progress and the update's buttons"));
    Describe(*w.Bevel1, TAccessNames::tr("Separator"),
             TAccessNames::tr("A line under the menu bar"));
    Describe(*w.Label1, TAccessNames::tr("Comport:"), TAccessNames::tr("Names the port box"));
    Describe(*w.cbxPort, TAccessNames::tr("Comport"),
             TAccessNames::tr("The serial port of the logger; a name may be typed"));
    if (QLineEdit* pEdit = w.cbxPort->lineEdit())
        Describe(*pEdit, TAccessNames::tr("Comport"),
                 TAccessNames::tr("The serial port of the logger"));
    w.Label1->setBuddy(w.cbxPort);
    Describe(*w.ProgressBar1, TAccessNames::tr("Progress"),
             TAccessNames::tr("How much of the update is done"));
    Describe(*w.btnProg, TAccessNames::tr("Update"),
             TAccessNames::tr("Starts the update of the logger on the chosen port (Alt+U)"));
    Describe(*w.btnFile, TAccessNames::tr("File"),
             TAccessNames::tr("Updates the logger with a firmware file (Alt+F)"));
    Describe(*w.btnClose, TAccessNames::tr("Close"),
             TAccessNames::tr("Closes the program (Alt+C)"));
    Describe(*w.btnCancel, TAccessNames::tr("Cancel"),
             TAccessNames::tr("Cancels the running update (Alt+A)"));
    Describe(*w.chkReadInfoOnly, TAccessNames::tr("Read info only"),
             TAccessNames::tr("Stops once the logger's information has been read (Alt+R)"));
    Describe(*w.lblSerial, TAccessNames::tr("Serial number:"),
             TAccessNames::tr("Names the serial number field"));
    Describe(*w.edtSerial, TAccessNames::tr("Serial number"),
             TAccessNames::tr("The number on the label of a logger found in its bootloader"));
    w.lblSerial->setBuddy(w.edtSerial);
    Describe(*w.StatusBar1, TAccessNames::tr("Status"),
             TAccessNames::tr("The state of the update"));
    for (QLabel* pLabel : w.StatusBar1->findChildren<QLabel*>())
        Describe(*pLabel, TAccessNames::tr("Status text"),
                 TAccessNames::tr("The state of the update"));
    SetAccelerator(*w.btnProg, QKeySequence(Qt::ALT | Qt::Key_U));
    SetAccelerator(*w.btnFile, QKeySequence(Qt::ALT | Qt::Key_F));
    SetAccelerator(*w.btnClose, QKeySequence(Qt::ALT | Qt::Key_C));
    SetAccelerator(*w.btnCancel, QKeySequence(Qt::ALT | Qt::Key_A));
    SetAccelerator(*w.chkReadInfoOnly, QKeySequence(Qt::ALT | Qt::Key_R));
    // The order of the rows: the port, the buttons from left to right, then the options.
    QWidget::setTabOrder(w.cbxPort, w.btnProg);
    QWidget::setTabOrder(w.btnProg, w.btnFile);
    QWidget::setTabOrder(w.btnFile, w.btnClose);
    QWidget::setTabOrder(w.btnClose, w.btnCancel);
    QWidget::setTabOrder(w.btnCancel, w.chkReadInfoOnly);
    QWidget::setTabOrder(w.chkReadInfoOnly, w.edtSerial);
}

void DescribeControls(TfrmProtocol& w) {
    Describe(w, TAccessNames::tr("Report"),
             TAccessNames::tr("The timestamped report of the update"));
    Describe(*w.Memo1, TAccessNames::tr("Report"),
             TAccessNames::tr("The report's lines, each with its time"));
}

void DescribeControls(TfrmMessage& w) {
    Describe(w, TAccessNames::tr("Information"), TAccessNames::tr("The outcome of the update"));
    Describe(*w.Memo1, TAccessNames::tr("Message"),
             TAccessNames::tr("The outcome of the update in words"));
    Describe(*w.Panel1, TAccessNames::tr("Buttons"), TAccessNames::tr("The message's button"));
    Describe(*w.Button1, TAccessNames::tr("OK"), TAccessNames::tr("Closes the message (Alt+O)"));
    SetAccelerator(*w.Button1, QKeySequence(Qt::ALT | Qt::Key_O));
}

void DescribeControls(TfrmInfo& w) {
    Describe(w, TAccessNames::tr("Overview"),
             TAccessNames::tr("The built-in firmware images and the program's version"));
    Describe(*w.ListView1, TAccessNames::tr("Firmware images"),
             TAccessNames::tr("One row per firmware image the program holds"));
    Describe(*w.lblAbout, TAccessNames::tr("About"),
             TAccessNames::tr("The program's version and where its notices are"));
    Describe(*w.Panel1, TAccessNames::tr("Buttons"), TAccessNames::tr("The overview's button"));
    Describe(*w.Button1, TAccessNames::tr("OK"), TAccessNames::tr("Closes the overview (Alt+O)"));
    SetAccelerator(*w.Button1, QKeySequence(Qt::ALT | Qt::Key_O));
}
