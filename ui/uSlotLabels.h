// The labels a workshop gives the station's slots ("Hub A, port 3"), by port. They are kept in
// the user's settings (Kelvo/station-slots.ini in the user's configuration folder), so that a
// bench keeps its names from one start to the next and can be set up with a text editor too.
#pragma once

#include <QString>

#include <map>
#include <string>

class TSlotLabels {
public:
    // Reads the labels saved.
    TSlotLabels();

    // The label of a port; empty where none is set.
    QString Label(const std::string& sPort) const;
    // Sets the label of a port (blanks around it dropped; empty removes it) and saves them all;
    // false when they could not be saved (the label holds until the program ends).
    bool Set(const std::string& sPort, const QString& sLabel);
    // Where they are saved.
    static QString FileName();

private:
    std::map<std::string, QString> FaLabels;
};
