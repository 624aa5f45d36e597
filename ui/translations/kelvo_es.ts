<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>TAccessNames</name>
    <message>
        <source>Kelvo Firmware Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updates the firmware of a Kelvo logger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info and Workshop menus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update controls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port, progress and the update&apos;s buttons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Separator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A line under the menu bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comport:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Names the port box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comport</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The serial port of the logger; a name may be typed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The serial port of the logger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How much of the update is done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts the update of the logger on the chosen port (Alt+U)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updates the logger with a firmware file (Alt+F)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closes the program (Alt+C)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancels the running update (Alt+A)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read info only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stops once the logger&apos;s information has been read (Alt+R)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Names the serial number field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The number on the label of a logger found in its bootloader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The state of the update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The timestamped report of the update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report&apos;s lines, each with its time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The outcome of the update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The outcome of the update in words</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Buttons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The message&apos;s button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closes the message (Alt+O)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The built-in firmware images and the program&apos;s version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One row per firmware image the program holds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program&apos;s version and where its notices are</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The overview&apos;s button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closes the overview (Alt+O)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TCoreTexts</name>
    <message>
        <source>Kelvo Firmware Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This update clears all measurements!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really continue ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you save your measurements ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really continue without saving ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update is not finished!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really close the program ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logger is waiting in its bootloader: run the update again to finish it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logger is waiting in its bootloader, where it does not tell its serial number: update it again with the serial number from its label (kelvo-update --serial N, or the serial number field of the internal mode).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in its bootloader, serial unknown: update it with --serial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port was lost while the logger restarted: restart could not be confirmed (plug it in again to check).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every line was programmed and the finish request sent; whether the logger restarted into its new firmware is unknown. Plug it in again: a logger that still waits in its bootloader needs the update again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logger did not answer: check the cable, that the logger is switched on and its battery is not empty, that this is the logger&apos;s port, and that no other program uses the port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aborted because the firmware file could not be read!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aborted because serial port &quot;%1&quot; is not ready!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aborted because error when reading/writing to serial port!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Process cancelled!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aborted because no update is available for this logger!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aborted because the logger is not ready!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aborted because last line is wrong !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aborted because conversion error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat because programming error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update was not successfull!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aborted because the logger transmitted an invalid answer!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no update available or the logger has another update ID!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only read update info!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Exception has occurred!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start at serial port &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress %1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aborted because programming error at line %1 !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aborted because conversion error at line  %1 !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat update because communication error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update class %1 [%2]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Info %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update %1 V%2 succesfully completed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Class %1 [%2]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Platform %1 [%2]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print %1 [%2]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vector table is saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vector table is programmed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update of %1 on this port was interrupted and left the logger %2 in its bootloader. The logger on the port waits in its bootloader with the same hardware, but the port tells nothing that shows it is the same logger.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Is the serial number on its label %1 ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number %1 of the interrupted update of %2 not taken: only the port name ties that update to this logger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number %1 taken from the interrupted update of %2, which read it before the logger was left in its bootloader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number %1 from the logger&apos;s label</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not updated: the logger reports serial number %1, not %2 as given from its label.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gave up after %1 repeats: communication error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gave up after %1 repeats: programming error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update program ended unexpectedly: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it did not exit by itself</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warning: the update journal is not written: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warning: the update journal is not written any more: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warning: the update journal&apos;s row %1 could not be completed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no such device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in use by another program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in use by another program: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a serial device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the device was disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the device was disconnected (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>settling: held by %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>settling: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for its turn: %1 updates run at once</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logger unplugged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logger plugged in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not started: the station was stopped before its turn.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not started: the station had made its %1 updates (--count).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>interrupted (the run ended without recording its outcome)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>maybe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown (restart not confirmed)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>converter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>serial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>class</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>platform</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bootloader class</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bootloader version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file sha256</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>lines sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>repeats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>outcome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>left in bootloader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reason</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Platform</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware file &apos;%1&apos; does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a folder, not a firmware file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware file &apos;%1&apos; is larger than 4 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read firmware file &apos;%1&apos;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware file &apos;%1&apos; is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a firmware file (binary data)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a firmware file: its first line must be &quot;bootloader=2&quot; or &quot;bootloader=3&quot;, not %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a blank line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>starting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>repeat %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>checking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>identifying</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reading the hardware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>choosing the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>programming</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>finishing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>repeating</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>gave up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed (%1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TQuestion</name>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TStationTileWidget</name>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port of this tile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where the port&apos;s update stands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How much of the image has been sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logger&apos;s serial number and image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How the update ended, and when</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Label this slot...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmHistory</name>
    <message>
        <source>Started (UTC)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left in bootloader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reason</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Serial:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>any</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>any, e.g. ttyUSB0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D&amp;ay (UTC):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>any day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The runs of the update journal, newest first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Names the serial number filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lists only the runs of the logger with this serial number; empty: all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Names the port filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lists only the runs on this port or converter, also by its short name; empty: all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Day (UTC):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Names the day filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Day filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lists only the runs started on this day (UTC); any day: all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reads the journal again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Runs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One row per run of an update, newest first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal state</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What was read from the journal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows every recorded fact of the selected run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writes the listed runs to a CSV file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closes the history window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A serial number is at most 4294967295.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the journal...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The journal cannot be read: %1 It is busy: press Refresh to try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The journal cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The journal is empty: no update has been recorded yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no journal yet: no update has been recorded on this computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No run matches the filter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The latest %1 runs, newest first; the filters find older ones.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 run.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 runs, newest first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every recorded fact of one run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Facts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One fact of the run per line: its name and its value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closes the run&apos;s details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmInfo</name>
    <message>
        <source>Kelvo Firmware Update %1
Third-party software: see THIRD-PARTY-NOTICES.txt in
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Workshop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Station...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comport:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read info only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>from the label</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For a logger found in its bootloader, which does not tell its serial number: the number on its label. Empty: none.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware files (*.kfw)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The serial number &quot;%1&quot; is not one from a logger&apos;s label (a number from 1 to 4294967295): nothing was started.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmMessage</name>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmProtocol</name>
    <message>
        <source>Report</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmStation</name>
    <message>
        <source>Do you really cancel all running updates ?<byte value="xd"/>
A logger cancelled while it is programmed waits in its bootloader until it is updated again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>settling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>programming</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>identifying</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>done %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>waiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not started: the station stops</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>waiting for its turn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>here at start: plug it in again to update it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 - Station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Only loggers plugged in from now on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loggers present when the station starts are updated only once they have been unplugged and plugged in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>At &amp;most at once:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop s&amp;tarting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No new update starts; the running ones finish.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel &amp;all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancels the running updates.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Workshop station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updates every logger plugged in, a tile per port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only loggers plugged in from now on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leaves the loggers present at the start alone until they are plugged in again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>At most at once</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How many updates run at the same time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts the station after its question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updates done, failed, in progress and waiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop starting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>At most at once:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Names the box beside it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A tile per port with its logger&apos;s update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The visible part of the tiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ports the station has seen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The station cannot start: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watching the ports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 done, %2 failed, %3 in progress, %4 waiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; the station has stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; cancelling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; stopping: no new update starts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slot label</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The label of the slot at %1 (empty: the port&apos;s name):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The slot label could not be saved in %1: it holds until the program ends.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
