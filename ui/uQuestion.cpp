#include "ui/uQuestion.h"

#include "frontend/uNotifyTexts.h"
#include "ui/uAccessNames.h"
#include "ui/uCoreTexts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>

bool AskYesNo(QWidget* pParent, const std::string& sQuestion, bool bDefaultYes) {
    QMessageBox box(QMessageBox::Question, TrCore(Texts::ConfirmCaption), TrShown(sQuestion),
                    QMessageBox::Yes | QMessageBox::No, pParent);
    // The program's own captions, not the platform's: "Yes" and "No" whatever Qt's language.
    box.button(QMessageBox::Yes)->setText(QCoreApplication::translate("TQuestion", "Yes"));
    box.button(QMessageBox::No)->setText(QCoreApplication::translate("TQuestion", "No"));
    SetAccelerator(*box.button(QMessageBox::Yes), QKeySequence(Qt::ALT | Qt::Key_Y));
    SetAccelerator(*box.button(QMessageBox::No), QKeySequence(Qt::ALT | Qt::Key_N));
    box.setDefaultButton(bDefaultYes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
