#include "ui/uSlotLabels.h"

#include <QSettings>

namespace {

// The labels as an array of port and label, since a port name ("/dev/ttyUSB0") is no key that
// the settings file can hold as it is.
QSettings Store() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Kelvo", "station-slots");
}

} // namespace

TSlotLabels::TSlotLabels() {
    QSettings store = Store();
    const int n = store.beginReadArray("slots");
    for (int i = 0; i < n; ++i) {
        store.setArrayIndex(i);
        const std::string sPort = store.value("port").toString().toStdString();
        const QString sLabel = store.value("label").toString().trimmed();
        if (!sPort.empty() && !sLabel.isEmpty())
            FaLabels[sPort] = sLabel;
    }
    store.endArray();
}

QString TSlotLabels::Label(const std::string& sPort) const {
    const auto it = FaLabels.find(sPort);
    return it == FaLabels.end() ? QString() : it->second;
}

bool TSlotLabels::Set(const std::string& sPort, const QString& sLabel) {
    if (sLabel.trimmed().isEmpty())
        FaLabels.erase(sPort);
    else
        FaLabels[sPort] = sLabel.trimmed();
    QSettings store = Store();
    store.remove("slots");
    store.beginWriteArray("slots", static_cast<int>(FaLabels.size()));
    int i = 0;
    for (const auto& [sName, sText] : FaLabels) {
        store.setArrayIndex(i++);
        store.setValue("port", QString::fromStdString(sName));
        store.setValue("label", sText);
    }
    store.endArray();
    store.sync();
    return store.status() == QSettings::NoError;
}

QString TSlotLabels::FileName() {
    return Store().fileName();
}
