<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TAccessNames</name>
    <message>
        <source>Kelvo Firmware Update</source>
        <translation>Kelvo Firmware-Update</translation>
    </message>
    <message>
        <source>Updates the firmware of a Kelvo logger</source>
        <translation>Aktualisiert die Firmware eines Kelvo-Loggers</translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>Menüleiste</translation>
    </message>
    <message>
        <source>Info and Workshop menus</source>
        <translation>Menüs Info und Werkstatt</translation>
    </message>
    <message>
        <source>Update controls</source>
        <translation>Update-Bedienelemente</translation>
    </message>
    <message>
        <source>Port, progress and the update&apos;s buttons</source>
        <translation>Port, Fortschritt und die Schaltflächen des Updates</translation>
    </message>
    <message>
        <source>Separator</source>
        <translation>Trennlinie</translation>
    </message>
    <message>
        <source>A line under the menu bar</source>
        <translation>Eine Linie unter der Menüleiste</translation>
    </message>
    <message>
        <source>Comport:</source>
        <translation>Schnittstelle:</translation>
    </message>
    <message>
        <source>Names the port box</source>
        <translation>Benennt das Port-Feld</translation>
    </message>
    <message>
        <source>Comport</source>
        <translation>Schnittstelle</translation>
    </message>
    <message>
        <source>The serial port of the logger; a name may be typed</source>
        <translation>Die serielle Schnittstelle des Loggers; ein Name kann eingetippt werden</translation>
    </message>
    <message>
        <source>The serial port of the logger</source>
        <translation>Die serielle Schnittstelle des Loggers</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>How much of the update is done</source>
        <translation>Wie viel des Updates erledigt ist</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Starts the update of the logger on the chosen port (Alt+U)</source>
        <translation>Startet das Update des Loggers an der gewählten Schnittstelle (Alt+U)</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Updates the logger with a firmware file (Alt+F)</source>
        <translation>Aktualisiert den Logger mit einer Firmware-Datei (Alt+F)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Closes the program (Alt+C)</source>
        <translation>Schließt das Programm (Alt+C)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancels the running update (Alt+A)</source>
        <translation>Bricht das laufende Update ab (Alt+A)</translation>
    </message>
    <message>
        <source>Read info only</source>
        <translation>Nur Info lesen</translation>
    </message>
    <message>
        <source>Stops once the logger&apos;s information has been read (Alt+R)</source>
        <translation>Hält an, sobald die Informationen des Loggers gelesen sind (Alt+R)</translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation>Seriennummer:</translation>
    </message>
    <message>
        <source>Names the serial number field</source>
        <translation>Benennt das Seriennummer-Feld</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>The number on the label of a logger found in its bootloader</source>
        <translation>Die Nummer auf dem Etikett eines Loggers, der im Bootloader gefunden wurde</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>The state of the update</source>
        <translation>Der Stand des Updates</translation>
    </message>
    <message>
        <source>Status text</source>
        <translation>Statustext</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>The timestamped report of the update</source>
        <translation>Das Protokoll des Updates mit Uhrzeiten</translation>
    </message>
    <message>
        <source>The report&apos;s lines, each with its time</source>
        <translation>Die Zeilen des Protokolls, jede mit ihrer Uhrzeit</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>The outcome of the update</source>
        <translation>Das Ergebnis des Updates</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>The outcome of the update in words</source>
        <translation>Das Ergebnis des Updates in Worten</translation>
    </message>
    <message>
        <source>Buttons</source>
        <translation>Schaltflächen</translation>
    </message>
    <message>
        <source>The message&apos;s button</source>
        <translation>Die Schaltfläche der Meldung</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Closes the message (Alt+O)</source>
        <translation>Schließt die Meldung (Alt+O)</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Übersicht</translation>
    </message>
    <message>
        <source>The built-in firmware images and the program&apos;s version</source>
        <translation>Die eingebauten Firmware-Images und die Version des Programms</translation>
    </message>
    <message>
        <source>Firmware images</source>
        <translation>Firmware-Images</translation>
    </message>
    <message>
        <source>One row per firmware image the program holds</source>
        <translation>Eine Zeile je Firmware-Image des Programms</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>The program&apos;s version and where its notices are</source>
        <translation>Die Version des Programms und wo seine Hinweise liegen</translation>
    </message>
    <message>
        <source>The overview&apos;s button</source>
        <translation>Die Schaltfläche der Übersicht</translation>
    </message>
    <message>
        <source>Closes the overview (Alt+O)</source>
        <translation>Schließt die Übersicht (Alt+O)</translation>
    </message>
</context>
<context>
    <name>TCoreTexts</name>
    <message>
        <source>Kelvo Firmware Update</source>
        <translation>Kelvo Firmware-Update</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>This update clears all measurements!</source>
        <translation>Dieses Update löscht alle Messwerte!</translation>
    </message>
    <message>
        <source>Do you really continue ?</source>
        <translation>Wirklich fortfahren?</translation>
    </message>
    <message>
        <source>Do you save your measurements ?</source>
        <translation>Haben Sie Ihre Messwerte gesichert?</translation>
    </message>
    <message>
        <source>Do you really continue without saving ?</source>
        <translation>Wirklich ohne Sichern fortfahren?</translation>
    </message>
    <message>
        <source>The update is not finished!</source>
        <translation>Das Update ist nicht beendet!</translation>
    </message>
    <message>
        <source>Do you really close the program ?</source>
        <translation>Das Programm wirklich schließen?</translation>
    </message>
    <message>
        <source>The logger is waiting in its bootloader: run the update again to finish it.</source>
        <translation>Der Logger wartet im Bootloader: Führen Sie das Update erneut aus, um es abzuschließen.</translation>
    </message>
    <message>
        <source>The logger is waiting in its bootloader, where it does not tell its serial number: update it again with the serial number from its label (kelvo-update --serial N, or the serial number field of the internal mode).</source>
        <translation>Der Logger wartet im Bootloader, wo er seine Seriennummer nicht nennt: Aktualisieren Sie ihn erneut mit der Seriennummer von seinem Etikett (kelvo-update --serial N oder das Seriennummer-Feld des internen Modus).</translation>
    </message>
    <message>
        <source>in its bootloader, serial unknown: update it with --serial</source>
        <translation>im Bootloader, Seriennummer unbekannt: mit --serial aktualisieren</translation>
    </message>
    <message>
        <source>The port was lost while the logger restarted: restart could not be confirmed (plug it in again to check).</source>
        <translation>Die Schnittstelle ging verloren, während der Logger neu startete: Der Neustart konnte nicht bestätigt werden (zum Prüfen neu einstecken).</translation>
    </message>
    <message>
        <source>Every line was programmed and the finish request sent; whether the logger restarted into its new firmware is unknown. Plug it in again: a logger that still waits in its bootloader needs the update again.</source>
        <translation>Jede Zeile wurde programmiert und die Abschlussanforderung gesendet; ob der Logger mit seiner neuen Firmware neu gestartet ist, ist unbekannt. Stecken Sie ihn neu ein: Ein Logger, der noch im Bootloader wartet, braucht das Update erneut.</translation>
    </message>
    <message>
        <source>The logger did not answer: check the cable, that the logger is switched on and its battery is not empty, that this is the logger&apos;s port, and that no other program uses the port.</source>
        <translation>Der Logger hat nicht geantwortet: Prüfen Sie das Kabel, ob der Logger eingeschaltet und seine Batterie nicht leer ist, ob dies die Schnittstelle des Loggers ist und ob kein anderes Programm die Schnittstelle benutzt.</translation>
    </message>
    <message>
        <source>Aborted because the firmware file could not be read!</source>
        <translation>Abgebrochen, weil die Firmware-Datei nicht gelesen werden konnte!</translation>
    </message>
    <message>
        <source>Aborted because serial port &quot;%1&quot; is not ready!</source>
        <translation>Abgebrochen, weil die serielle Schnittstelle &quot;%1&quot; nicht bereit ist!</translation>
    </message>
    <message>
        <source>Aborted because error when reading/writing to serial port!</source>
        <translation>Abgebrochen wegen eines Fehlers beim Lesen/Schreiben der seriellen Schnittstelle!</translation>
    </message>
    <message>
        <source>Process cancelled!</source>
        <translation>Vorgang abgebrochen!</translation>
    </message>
    <message>
        <source>Aborted because no update is available for this logger!</source>
        <translation>Abgebrochen, weil für diesen Logger kein Update verfügbar ist!</translation>
    </message>
    <message>
        <source>Aborted because the logger is not ready!</source>
        <translation>Abgebrochen, weil der Logger nicht bereit ist!</translation>
    </message>
    <message>
        <source>Aborted because last line is wrong !</source>
        <translation>Abgebrochen, weil die letzte Zeile falsch ist!</translation>
    </message>
    <message>
        <source>Aborted because conversion error!</source>
        <translation>Abgebrochen wegen eines Umwandlungsfehlers!</translation>
    </message>
    <message>
        <source>Repeat because programming error!</source>
        <translation>Wiederholung wegen eines Programmierfehlers!</translation>
    </message>
    <message>
        <source>Update was not successfull!</source>
        <translation>Das Update war nicht erfolgreich!</translation>
    </message>
    <message>
        <source>Aborted because the logger transmitted an invalid answer!</source>
        <translation>Abgebrochen, weil der Logger eine ungültige Antwort gesendet hat!</translation>
    </message>
    <message>
        <source>There is no update available or the logger has another update ID!</source>
        <translation>Es ist kein Update verfügbar, oder der Logger hat eine andere Update-ID!</translation>
    </message>
    <message>
        <source>Only read update info!</source>
        <translation>Nur Update-Info gelesen!</translation>
    </message>
    <message>
        <source>Fatal Exception has occurred!</source>
        <translation>Ein schwerer Fehler ist aufgetreten!</translation>
    </message>
    <message>
        <source>Start at serial port &quot;%1&quot;</source>
        <translation>Start an der seriellen Schnittstelle &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Progress %1%</source>
        <translation>Fortschritt %1%</translation>
    </message>
    <message>
        <source>Aborted because programming error at line %1 !</source>
        <translation>Abgebrochen wegen eines Programmierfehlers in Zeile %1!</translation>
    </message>
    <message>
        <source>Aborted because conversion error at line  %1 !</source>
        <translation>Abgebrochen wegen eines Umwandlungsfehlers in Zeile %1!</translation>
    </message>
    <message>
        <source>Repeat update because communication error!</source>
        <translation>Update wird wegen eines Kommunikationsfehlers wiederholt!</translation>
    </message>
    <message>
        <source>Update class %1 [%2]</source>
        <translation>Update-Klasse %1 [%2]</translation>
    </message>
    <message>
        <source>Update Info %1</source>
        <translation>Update-Info %1</translation>
    </message>
    <message>
        <source>Update %1 V%2 succesfully completed.</source>
        <translation>Update %1 V%2 erfolgreich abgeschlossen.</translation>
    </message>
    <message>
        <source>Update %1</source>
        <translation>Update %1</translation>
    </message>
    <message>
        <source>Class %1 [%2]</source>
        <translation>Klasse %1 [%2]</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Platform %1 [%2]</source>
        <translation>Plattform %1 [%2]</translation>
    </message>
    <message>
        <source>Print %1 [%2]</source>
        <translation>Print %1 [%2]</translation>
    </message>
    <message>
        <source>Info %1</source>
        <translation>Info %1</translation>
    </message>
    <message>
        <source>Check %1</source>
        <translation>Prüfe %1</translation>
    </message>
    <message>
        <source>Vector table is saved.</source>
        <translation>Die Vektortabelle ist gesichert.</translation>
    </message>
    <message>
        <source>Vector table is programmed.</source>
        <translation>Die Vektortabelle ist programmiert.</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Grund: %1</translation>
    </message>
    <message>
        <source>The update of %1 on this port was interrupted and left the logger %2 in its bootloader. The logger on the port waits in its bootloader with the same hardware, but the port tells nothing that shows it is the same logger.</source>
        <translation>Das Update vom %1 an dieser Schnittstelle wurde unterbrochen und hat den Logger %2 im Bootloader zurückgelassen. Der Logger an der Schnittstelle wartet im Bootloader mit derselben Hardware, aber nichts an der Schnittstelle zeigt, dass es derselbe Logger ist.</translation>
    </message>
    <message>
        <source>Is the serial number on its label %1 ?</source>
        <translation>Ist die Seriennummer auf seinem Etikett %1?</translation>
    </message>
    <message>
        <source>Serial number %1 of the interrupted update of %2 not taken: only the port name ties that update to this logger</source>
        <translation>Seriennummer %1 des unterbrochenen Updates vom %2 nicht übernommen: Nur der Name der Schnittstelle verbindet jenes Update mit diesem Logger</translation>
    </message>
    <message>
        <source>Serial number %1 taken from the interrupted update of %2, which read it before the logger was left in its bootloader</source>
        <translation>Seriennummer %1 aus dem unterbrochenen Update vom %2 übernommen, das sie gelesen hat, bevor der Logger im Bootloader zurückblieb</translation>
    </message>
    <message>
        <source>Serial number %1 from the logger&apos;s label</source>
        <translation>Seriennummer %1 vom Etikett des Loggers</translation>
    </message>
    <message>
        <source>Not updated: the logger reports serial number %1, not %2 as given from its label.</source>
        <translation>Nicht aktualisiert: Der Logger meldet die Seriennummer %1, nicht %2 wie vom Etikett angegeben.</translation>
    </message>
    <message>
        <source>Serial number %1</source>
        <translation>Seriennummer %1</translation>
    </message>
    <message>
        <source>Gave up after %1 repeats: communication error!</source>
        <translation>Aufgegeben nach %1 Wiederholungen: Kommunikationsfehler!</translation>
    </message>
    <message>
        <source>Gave up after %1 repeats: programming error!</source>
        <translation>Aufgegeben nach %1 Wiederholungen: Programmierfehler!</translation>
    </message>
    <message>
        <source>The update program ended unexpectedly: %1.</source>
        <translation>Das Update-Programm endete unerwartet: %1.</translation>
    </message>
    <message>
        <source>it did not exit by itself</source>
        <translation>es hat sich nicht selbst beendet</translation>
    </message>
    <message>
        <source>warning: the update journal is not written: %1</source>
        <translation>Warnung: Das Update-Journal wird nicht geschrieben: %1</translation>
    </message>
    <message>
        <source>warning: the update journal is not written any more: %1</source>
        <translation>Warnung: Das Update-Journal wird nicht mehr geschrieben: %1</translation>
    </message>
    <message>
        <source>warning: the update journal&apos;s row %1 could not be completed: %2</source>
        <translation>Warnung: Die Zeile %1 des Update-Journals konnte nicht vervollständigt werden: %2</translation>
    </message>
    <message>
        <source>no such device</source>
        <translation>kein solches Gerät</translation>
    </message>
    <message>
        <source>in use by another program</source>
        <translation>von einem anderen Programm belegt</translation>
    </message>
    <message>
        <source>in use by another program: %1</source>
        <translation>von einem anderen Programm belegt: %1</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>not a serial device</source>
        <translation>kein serielles Gerät</translation>
    </message>
    <message>
        <source>the device was disconnected</source>
        <translation>das Gerät wurde getrennt</translation>
    </message>
    <message>
        <source>the device was disconnected (%1)</source>
        <translation>das Gerät wurde getrennt (%1)</translation>
    </message>
    <message>
        <source>settling: held by %1</source>
        <translation>kommt zur Ruhe: belegt von %1</translation>
    </message>
    <message>
        <source>settling: %1</source>
        <translation>kommt zur Ruhe: %1</translation>
    </message>
    <message>
        <source>Waiting for its turn: %1 updates run at once</source>
        <translation>Wartet, bis es an der Reihe ist: %1 Updates laufen gleichzeitig</translation>
    </message>
    <message>
        <source>Logger unplugged</source>
        <translation>Logger ausgesteckt</translation>
    </message>
    <message>
        <source>Logger plugged in</source>
        <translation>Logger eingesteckt</translation>
    </message>
    <message>
        <source>Not started: the station was stopped before its turn.</source>
        <translation>Nicht gestartet: Die Station wurde angehalten, bevor es an der Reihe war.</translation>
    </message>
    <message>
        <source>Not started: the station had made its %1 updates (--count).</source>
        <translation>Nicht gestartet: Die Station hatte ihre %1 Updates erledigt (--count).</translation>
    </message>
    <message>
        <source>interrupted (the run ended without recording its outcome)</source>
        <translation>unterbrochen (der Lauf endete, ohne sein Ergebnis aufzuzeichnen)</translation>
    </message>
    <message>
        <source>maybe</source>
        <translation>vielleicht</translation>
    </message>
    <message>
        <source>unknown (restart not confirmed)</source>
        <translation>unbekannt (Neustart nicht bestätigt)</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>started</source>
        <translation>gestartet</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>beendet</translation>
    </message>
    <message>
        <source>program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>computer</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>port</source>
        <translation>Schnittstelle</translation>
    </message>
    <message>
        <source>converter</source>
        <translation>Wandler</translation>
    </message>
    <message>
        <source>serial</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>application</source>
        <translation>Anwendung</translation>
    </message>
    <message>
        <source>class</source>
        <translation>Klasse</translation>
    </message>
    <message>
        <source>platform</source>
        <translation>Plattform</translation>
    </message>
    <message>
        <source>print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>bootloader class</source>
        <translation>Bootloader-Klasse</translation>
    </message>
    <message>
        <source>bootloader version</source>
        <translation>Bootloader-Version</translation>
    </message>
    <message>
        <source>entry</source>
        <translation>Eintrag</translation>
    </message>
    <message>
        <source>image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>file sha256</source>
        <translation>Datei-SHA256</translation>
    </message>
    <message>
        <source>lines sent</source>
        <translation>gesendete Zeilen</translation>
    </message>
    <message>
        <source>repeats</source>
        <translation>Wiederholungen</translation>
    </message>
    <message>
        <source>status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>outcome</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>left in bootloader</source>
        <translation>im Bootloader zurückgelassen</translation>
    </message>
    <message>
        <source>reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Platform</source>
        <translation>Plattform</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>BL</source>
        <translation>BL</translation>
    </message>
    <message>
        <source>Firmware file &apos;%1&apos; does not exist</source>
        <translation>Die Firmware-Datei &apos;%1&apos; existiert nicht</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a folder, not a firmware file</source>
        <translation>&apos;%1&apos; ist ein Ordner, keine Firmware-Datei</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a regular file</source>
        <translation>&apos;%1&apos; ist keine normale Datei</translation>
    </message>
    <message>
        <source>Firmware file &apos;%1&apos; is larger than 4 MiB</source>
        <translation>Die Firmware-Datei &apos;%1&apos; ist größer als 4 MiB</translation>
    </message>
    <message>
        <source>Cannot read firmware file &apos;%1&apos;: %2</source>
        <translation>Die Firmware-Datei &apos;%1&apos; kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Firmware file &apos;%1&apos; is empty</source>
        <translation>Die Firmware-Datei &apos;%1&apos; ist leer</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a firmware file (binary data)</source>
        <translation>&apos;%1&apos; ist keine Firmware-Datei (Binärdaten)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a firmware file: its first line must be &quot;bootloader=2&quot; or &quot;bootloader=3&quot;, not %2</source>
        <translation>&apos;%1&apos; ist keine Firmware-Datei: Ihre erste Zeile muss &quot;bootloader=2&quot; oder &quot;bootloader=3&quot; lauten, nicht %2</translation>
    </message>
    <message>
        <source>a blank line</source>
        <translation>eine leere Zeile</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>startet</translation>
    </message>
    <message>
        <source>repeat %1</source>
        <translation>Wiederholung %1</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>prüft</translation>
    </message>
    <message>
        <source>identifying</source>
        <translation>erkennt</translation>
    </message>
    <message>
        <source>reading the hardware</source>
        <translation>liest die Hardware</translation>
    </message>
    <message>
        <source>choosing the image</source>
        <translation>wählt das Image</translation>
    </message>
    <message>
        <source>programming</source>
        <translation>programmiert</translation>
    </message>
    <message>
        <source>finishing</source>
        <translation>schließt ab</translation>
    </message>
    <message>
        <source>repeating</source>
        <translation>wiederholt</translation>
    </message>
    <message>
        <source>done</source>
        <translation>fertig</translation>
    </message>
    <message>
        <source>gave up</source>
        <translation>aufgegeben</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>failed (%1)</source>
        <translation>fehlgeschlagen (%1)</translation>
    </message>
</context>
<context>
    <name>TQuestion</name>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>TStationTileWidget</name>
    <message>
        <source>Port</source>
        <translation>Schnittstelle</translation>
    </message>
    <message>
        <source>The port of this tile</source>
        <translation>Die Schnittstelle dieser Kachel</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Where the port&apos;s update stands</source>
        <translation>Wo das Update an der Schnittstelle steht</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>How much of the image has been sent</source>
        <translation>Wie viel des Images gesendet wurde</translation>
    </message>
    <message>
        <source>Logger</source>
        <translation>Logger</translation>
    </message>
    <message>
        <source>The logger&apos;s serial number and image</source>
        <translation>Seriennummer und Image des Loggers</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>How the update ended, and when</source>
        <translation>Wie und wann das Update endete</translation>
    </message>
    <message>
        <source>&amp;Label this slot...</source>
        <translation>Steckplatz &amp;beschriften...</translation>
    </message>
</context>
<context>
    <name>TfrmHistory</name>
    <message>
        <source>Started (UTC)</source>
        <translation>Gestartet (UTC)</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Schnittstelle</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Left in bootloader</source>
        <translation>Im Bootloader zurückgelassen</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>%1: %2
</source>
        <translation>%1: %2
</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>&amp;Serial:</source>
        <translation>&amp;Seriennummer:</translation>
    </message>
    <message>
        <source>any</source>
        <translation>alle</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>Sch&amp;nittstelle:</translation>
    </message>
    <message>
        <source>any, e.g. ttyUSB0</source>
        <translation>alle, z. B. ttyUSB0</translation>
    </message>
    <message>
        <source>D&amp;ay (UTC):</source>
        <translation>T&amp;ag (UTC):</translation>
    </message>
    <message>
        <source>any day</source>
        <translation>jeder Tag</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>A&amp;ktualisieren</translation>
    </message>
    <message>
        <source>&amp;Details</source>
        <translation>&amp;Details</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>CSV &amp;exportieren...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>The runs of the update journal, newest first</source>
        <translation>Die Läufe des Update-Journals, neueste zuerst</translation>
    </message>
    <message>
        <source>Serial:</source>
        <translation>Seriennummer:</translation>
    </message>
    <message>
        <source>Names the serial number filter</source>
        <translation>Benennt den Seriennummer-Filter</translation>
    </message>
    <message>
        <source>Serial number filter</source>
        <translation>Seriennummer-Filter</translation>
    </message>
    <message>
        <source>Lists only the runs of the logger with this serial number; empty: all</source>
        <translation>Zeigt nur die Läufe des Loggers mit dieser Seriennummer; leer: alle</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Schnittstelle:</translation>
    </message>
    <message>
        <source>Names the port filter</source>
        <translation>Benennt den Schnittstellen-Filter</translation>
    </message>
    <message>
        <source>Port filter</source>
        <translation>Schnittstellen-Filter</translation>
    </message>
    <message>
        <source>Lists only the runs on this port or converter, also by its short name; empty: all</source>
        <translation>Zeigt nur die Läufe an dieser Schnittstelle oder diesem Wandler, auch mit Kurznamen; leer: alle</translation>
    </message>
    <message>
        <source>Day (UTC):</source>
        <translation>Tag (UTC):</translation>
    </message>
    <message>
        <source>Names the day filter</source>
        <translation>Benennt den Tagesfilter</translation>
    </message>
    <message>
        <source>Day filter</source>
        <translation>Tagesfilter</translation>
    </message>
    <message>
        <source>Lists only the runs started on this day (UTC); any day: all</source>
        <translation>Zeigt nur die an diesem Tag (UTC) gestarteten Läufe; jeder Tag: alle</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Reads the journal again</source>
        <translation>Liest das Journal erneut</translation>
    </message>
    <message>
        <source>Runs</source>
        <translation>Läufe</translation>
    </message>
    <message>
        <source>One row per run of an update, newest first</source>
        <translation>Eine Zeile je Lauf eines Updates, neueste zuerst</translation>
    </message>
    <message>
        <source>Journal state</source>
        <translation>Zustand des Journals</translation>
    </message>
    <message>
        <source>What was read from the journal</source>
        <translation>Was aus dem Journal gelesen wurde</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Shows every recorded fact of the selected run</source>
        <translation>Zeigt alle aufgezeichneten Angaben des gewählten Laufs</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>CSV exportieren</translation>
    </message>
    <message>
        <source>Writes the listed runs to a CSV file</source>
        <translation>Schreibt die gezeigten Läufe in eine CSV-Datei</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Closes the history window</source>
        <translation>Schließt das Verlaufsfenster</translation>
    </message>
    <message>
        <source>A serial number is at most 4294967295.</source>
        <translation>Eine Seriennummer ist höchstens 4294967295.</translation>
    </message>
    <message>
        <source>Reading the journal...</source>
        <translation>Das Journal wird gelesen...</translation>
    </message>
    <message>
        <source>The journal cannot be read: %1 It is busy: press Refresh to try again.</source>
        <translation>Das Journal kann nicht gelesen werden: %1 Es ist belegt: Klicken Sie auf Aktualisieren, um es erneut zu versuchen.</translation>
    </message>
    <message>
        <source>The journal cannot be read: %1</source>
        <translation>Das Journal kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The journal is empty: no update has been recorded yet.</source>
        <translation>Das Journal ist leer: Es wurde noch kein Update aufgezeichnet.</translation>
    </message>
    <message>
        <source>There is no journal yet: no update has been recorded on this computer.</source>
        <translation>Es gibt noch kein Journal: Auf diesem Computer wurde noch kein Update aufgezeichnet.</translation>
    </message>
    <message>
        <source>No run matches the filter.</source>
        <translation>Kein Lauf passt zum Filter.</translation>
    </message>
    <message>
        <source>The latest %1 runs, newest first; the filters find older ones.</source>
        <translation>Die letzten %1 Läufe, neueste zuerst; die Filter finden ältere.</translation>
    </message>
    <message>
        <source>1 run.</source>
        <translation>1 Lauf.</translation>
    </message>
    <message>
        <source>%1 runs, newest first.</source>
        <translation>%1 Läufe, neueste zuerst.</translation>
    </message>
    <message>
        <source>Run details</source>
        <translation>Details des Laufs</translation>
    </message>
    <message>
        <source>Every recorded fact of one run</source>
        <translation>Alle aufgezeichneten Angaben eines Laufs</translation>
    </message>
    <message>
        <source>Facts</source>
        <translation>Angaben</translation>
    </message>
    <message>
        <source>One fact of the run per line: its name and its value</source>
        <translation>Eine Angabe des Laufs je Zeile: ihr Name und ihr Wert</translation>
    </message>
    <message>
        <source>Closes the run&apos;s details</source>
        <translation>Schließt die Details des Laufs</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>CSV-Dateien (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written: %2</source>
        <translation>Die Datei &quot;%1&quot; kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>TfrmInfo</name>
    <message>
        <source>Kelvo Firmware Update %1
Third-party software: see THIRD-PARTY-NOTICES.txt in
%2</source>
        <translation>Kelvo Firmware-Update %1
Software von Drittanbietern: siehe THIRD-PARTY-NOTICES.txt in
%2</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Übersicht</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>File version</source>
        <translation>Dateiversion</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Workshop</source>
        <translation>Werkstatt</translation>
    </message>
    <message>
        <source>Station...</source>
        <translation>Station...</translation>
    </message>
    <message>
        <source>History...</source>
        <translation>Verlauf...</translation>
    </message>
    <message>
        <source>Comport:</source>
        <translation>Schnittstelle:</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Read info only</source>
        <translation>Nur Info lesen</translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation>Seriennummer:</translation>
    </message>
    <message>
        <source>from the label</source>
        <translation>vom Etikett</translation>
    </message>
    <message>
        <source>For a logger found in its bootloader, which does not tell its serial number: the number on its label. Empty: none.</source>
        <translation>Für einen im Bootloader gefundenen Logger, der seine Seriennummer nicht nennt: die Nummer auf seinem Etikett. Leer: keine.</translation>
    </message>
    <message>
        <source>Firmware files (*.kfw)</source>
        <translation>Firmware-Dateien (*.kfw)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The serial number &quot;%1&quot; is not one from a logger&apos;s label (a number from 1 to 4294967295): nothing was started.</source>
        <translation>Die Seriennummer &quot;%1&quot; stammt nicht vom Etikett eines Loggers (eine Zahl von 1 bis 4294967295): Es wurde nichts gestartet.</translation>
    </message>
</context>
<context>
    <name>TfrmMessage</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TfrmProtocol</name>
    <message>
        <source>Report</source>
        <translation>Protokoll</translation>
    </message>
</context>
<context>
    <name>TfrmStation</name>
    <message>
        <source>Do you really cancel all running updates ?<byte value="xd"/>
A logger cancelled while it is programmed waits in its bootloader until it is updated again.</source>
        <translation>Wirklich alle laufenden Updates abbrechen?<byte value="xd"/>
Ein Logger, der während des Programmierens abgebrochen wird, wartet im Bootloader, bis er erneut aktualisiert wird.</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>noch %1</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>settling</source>
        <translation>kommt zur Ruhe</translation>
    </message>
    <message>
        <source>programming</source>
        <translation>programmiert</translation>
    </message>
    <message>
        <source>identifying</source>
        <translation>erkennt</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Serial %1</source>
        <translation>Seriennummer %1</translation>
    </message>
    <message>
        <source>done</source>
        <translation>fertig</translation>
    </message>
    <message>
        <source>done %1</source>
        <translation>fertig %1</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>failed (%1)</source>
        <translation>fehlgeschlagen (%1)</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>wartet</translation>
    </message>
    <message>
        <source>not started: the station stops</source>
        <translation>nicht gestartet: Die Station hält an</translation>
    </message>
    <message>
        <source>waiting for its turn</source>
        <translation>wartet, bis es an der Reihe ist</translation>
    </message>
    <message>
        <source>here at start: plug it in again to update it</source>
        <translation>beim Start vorhanden: zum Aktualisieren neu einstecken</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 - Station</source>
        <translation>%1 - Station</translation>
    </message>
    <message>
        <source>&amp;Only loggers plugged in from now on</source>
        <translation>&amp;Nur ab jetzt eingesteckte Logger</translation>
    </message>
    <message>
        <source>Loggers present when the station starts are updated only once they have been unplugged and plugged in again.</source>
        <translation>Logger, die beim Start der Station vorhanden sind, werden erst aktualisiert, wenn sie aus- und wieder eingesteckt wurden.</translation>
    </message>
    <message>
        <source>At &amp;most at once:</source>
        <translation>&amp;Höchstens gleichzeitig:</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Starten</translation>
    </message>
    <message>
        <source>Stop s&amp;tarting</source>
        <translation>S&amp;tarten beenden</translation>
    </message>
    <message>
        <source>No new update starts; the running ones finish.</source>
        <translation>Kein neues Update startet; die laufenden werden beendet.</translation>
    </message>
    <message>
        <source>Cancel &amp;all</source>
        <translation>&amp;Alle abbrechen</translation>
    </message>
    <message>
        <source>Cancels the running updates.</source>
        <translation>Bricht die laufenden Updates ab.</translation>
    </message>
    <message>
        <source>Not started</source>
        <translation>Nicht gestartet</translation>
    </message>
    <message>
        <source>Workshop station</source>
        <translation>Werkstatt-Station</translation>
    </message>
    <message>
        <source>Updates every logger plugged in, a tile per port</source>
        <translation>Aktualisiert jeden eingesteckten Logger, eine Kachel je Schnittstelle</translation>
    </message>
    <message>
        <source>Only loggers plugged in from now on</source>
        <translation>Nur ab jetzt eingesteckte Logger</translation>
    </message>
    <message>
        <source>Leaves the loggers present at the start alone until they are plugged in again</source>
        <translation>Lässt die beim Start vorhandenen Logger in Ruhe, bis sie neu eingesteckt werden</translation>
    </message>
    <message>
        <source>At most at once</source>
        <translation>Höchstens gleichzeitig</translation>
    </message>
    <message>
        <source>How many updates run at the same time</source>
        <translation>Wie viele Updates gleichzeitig laufen</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Starts the station after its question</source>
        <translation>Startet die Station nach ihrer Frage</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <source>Updates done, failed, in progress and waiting</source>
        <translation>Updates fertig, fehlgeschlagen, laufend und wartend</translation>
    </message>
    <message>
        <source>Stop starting</source>
        <translation>Starten beenden</translation>
    </message>
    <message>
        <source>Cancel all</source>
        <translation>Alle abbrechen</translation>
    </message>
    <message>
        <source>At most at once:</source>
        <translation>Höchstens gleichzeitig:</translation>
    </message>
    <message>
        <source>Names the box beside it</source>
        <translation>Benennt das Feld daneben</translation>
    </message>
    <message>
        <source>Ports</source>
        <translation>Schnittstellen</translation>
    </message>
    <message>
        <source>A tile per port with its logger&apos;s update</source>
        <translation>Eine Kachel je Schnittstelle mit dem Update ihres Loggers</translation>
    </message>
    <message>
        <source>The visible part of the tiles</source>
        <translation>Der sichtbare Teil der Kacheln</translation>
    </message>
    <message>
        <source>Tiles</source>
        <translation>Kacheln</translation>
    </message>
    <message>
        <source>The ports the station has seen</source>
        <translation>Die Schnittstellen, die die Station gesehen hat</translation>
    </message>
    <message>
        <source>The station cannot start: %1</source>
        <translation>Die Station kann nicht starten: %1</translation>
    </message>
    <message>
        <source>Watching the ports</source>
        <translation>Beobachtet die Schnittstellen</translation>
    </message>
    <message>
        <source>%1 done, %2 failed, %3 in progress, %4 waiting</source>
        <translation>%1 fertig, %2 fehlgeschlagen, %3 laufend, %4 wartend</translation>
    </message>
    <message>
        <source>; the station has stopped</source>
        <translation>; die Station hat angehalten</translation>
    </message>
    <message>
        <source>; cancelling</source>
        <translation>; bricht ab</translation>
    </message>
    <message>
        <source>; stopping: no new update starts</source>
        <translation>; hält an: kein neues Update startet</translation>
    </message>
    <message>
        <source>Slot label</source>
        <translation>Steckplatz-Beschriftung</translation>
    </message>
    <message>
        <source>The label of the slot at %1 (empty: the port&apos;s name):</source>
        <translation>Die Beschriftung des Steckplatzes an %1 (leer: der Name der Schnittstelle):</translation>
    </message>
    <message>
        <source>The slot label could not be saved in %1: it holds until the program ends.</source>
        <translation>Die Steckplatz-Beschriftung konnte nicht in %1 gespeichert werden: Sie gilt, bis das Programm endet.</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
</context>
</TS>
