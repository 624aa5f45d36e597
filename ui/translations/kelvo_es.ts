<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>TAccessNames</name>
    <message>
        <source>Kelvo Firmware Update</source>
        <translation>Actualización de firmware Kelvo</translation>
    </message>
    <message>
        <source>Updates the firmware of a Kelvo logger</source>
        <translation>Actualiza el firmware de un registrador Kelvo</translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>Barra de menús</translation>
    </message>
    <message>
        <source>Info and Workshop menus</source>
        <translation>Menús Información y Taller</translation>
    </message>
    <message>
        <source>Update controls</source>
        <translation>Controles de la actualización</translation>
    </message>
    <message>
        <source>Port, progress and the update&apos;s buttons</source>
        <translation>Puerto, progreso y botones de la actualización</translation>
    </message>
    <message>
        <source>Separator</source>
        <translation>Separador</translation>
    </message>
    <message>
        <source>A line under the menu bar</source>
        <translation>Una línea bajo la barra de menús</translation>
    </message>
    <message>
        <source>Comport:</source>
        <translation>Puerto COM:</translation>
    </message>
    <message>
        <source>Names the port box</source>
        <translation>Da nombre al cuadro del puerto</translation>
    </message>
    <message>
        <source>Comport</source>
        <translation>Puerto COM</translation>
    </message>
    <message>
        <source>The serial port of the logger; a name may be typed</source>
        <translation>El puerto serie del registrador; se puede escribir un nombre</translation>
    </message>
    <message>
        <source>The serial port of the logger</source>
        <translation>El puerto serie del registrador</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progreso</translation>
    </message>
    <message>
        <source>How much of the update is done</source>
        <translation>Cuánto se ha completado de la actualización</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Starts the update of the logger on the chosen port (Alt+U)</source>
        <translation>Inicia la actualización del registrador en el puerto elegido (Alt+U)</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Updates the logger with a firmware file (Alt+F)</source>
        <translation>Actualiza el registrador con un archivo de firmware (Alt+F)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Closes the program (Alt+C)</source>
        <translation>Cierra el programa (Alt+C)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Cancels the running update (Alt+A)</source>
        <translation>Cancela la actualización en curso (Alt+A)</translation>
    </message>
    <message>
        <source>Read info only</source>
        <translation>Leer solo la información</translation>
    </message>
    <message>
        <source>Stops once the logger&apos;s information has been read (Alt+R)</source>
        <translation>Se detiene en cuanto se ha leído la información del registrador (Alt+R)</translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation>Número de serie:</translation>
    </message>
    <message>
        <source>Names the serial number field</source>
        <translation>Da nombre al campo del número de serie</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Número de serie</translation>
    </message>
    <message>
        <source>The number on the label of a logger found in its bootloader</source>
        <translation>El número de la etiqueta de un registrador encontrado en su bootloader</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>The state of the update</source>
        <translation>El estado de la actualización</translation>
    </message>
    <message>
        <source>Status text</source>
        <translation>Texto de estado</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Informe</translation>
    </message>
    <message>
        <source>The timestamped report of the update</source>
        <translation>El informe de la actualización, con la hora de cada línea</translation>
    </message>
    <message>
        <source>The report&apos;s lines, each with its time</source>
        <translation>Las líneas del informe, cada una con su hora</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>The outcome of the update</source>
        <translation>El resultado de la actualización</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>The outcome of the update in words</source>
        <translation>El resultado de la actualización, descrito con palabras</translation>
    </message>
    <message>
        <source>Buttons</source>
        <translation>Botones</translation>
    </message>
    <message>
        <source>The message&apos;s button</source>
        <translation>El botón del mensaje</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Closes the message (Alt+O)</source>
        <translation>Cierra el mensaje (Alt+O)</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Resumen</translation>
    </message>
    <message>
        <source>The built-in firmware images and the program&apos;s version</source>
        <translation>Las imágenes de firmware integradas y la versión del programa</translation>
    </message>
    <message>
        <source>Firmware images</source>
        <translation>Imágenes de firmware</translation>
    </message>
    <message>
        <source>One row per firmware image the program holds</source>
        <translation>Una fila por cada imagen de firmware que contiene el programa</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>The program&apos;s version and where its notices are</source>
        <translation>La versión del programa y dónde están sus avisos</translation>
    </message>
    <message>
        <source>The overview&apos;s button</source>
        <translation>El botón del resumen</translation>
    </message>
    <message>
        <source>Closes the overview (Alt+O)</source>
        <translation>Cierra el resumen (Alt+O)</translation>
    </message>
</context>
<context>
    <name>TCoreTexts</name>
    <message>
        <source>Kelvo Firmware Update</source>
        <translation>Actualización de firmware Kelvo</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>This update clears all measurements!</source>
        <translation>¡Esta actualización borra todas las mediciones!</translation>
    </message>
    <message>
        <source>Do you really continue ?</source>
        <translation>¿Seguro que desea continuar?</translation>
    </message>
    <message>
        <source>Do you save your measurements ?</source>
        <translation>¿Ha guardado sus mediciones?</translation>
    </message>
    <message>
        <source>Do you really continue without saving ?</source>
        <translation>¿Seguro que desea continuar sin guardarlas?</translation>
    </message>
    <message>
        <source>The update is not finished!</source>
        <translation>¡La actualización no ha terminado!</translation>
    </message>
    <message>
        <source>Do you really close the program ?</source>
        <translation>¿Seguro que desea cerrar el programa?</translation>
    </message>
    <message>
        <source>The logger is waiting in its bootloader: run the update again to finish it.</source>
        <translation>El registrador está esperando en su bootloader: ejecute de nuevo la actualización para terminarla.</translation>
    </message>
    <message>
        <source>The logger is waiting in its bootloader, where it does not tell its serial number: update it again with the serial number from its label (kelvo-update --serial N, or the serial number field of the internal mode).</source>
        <translation>El registrador está esperando en su bootloader, donde no indica su número de serie: actualícelo de nuevo con el número de serie de su etiqueta (kelvo-update --serial N, o el campo del número de serie del modo interno).</translation>
    </message>
    <message>
        <source>in its bootloader, serial unknown: update it with --serial</source>
        <translation>en su bootloader, número de serie desconocido: actualícelo con --serial</translation>
    </message>
    <message>
        <source>The port was lost while the logger restarted: restart could not be confirmed (plug it in again to check).</source>
        <translation>Se perdió el puerto mientras el registrador se reiniciaba: no se pudo confirmar el reinicio (vuelva a conectarlo para comprobarlo).</translation>
    </message>
    <message>
        <source>Every line was programmed and the finish request sent; whether the logger restarted into its new firmware is unknown. Plug it in again: a logger that still waits in its bootloader needs the update again.</source>
        <translation>Se programaron todas las líneas y se envió la petición de finalización; no se sabe si el registrador se reinició con su nuevo firmware. Vuelva a conectarlo: un registrador que siga esperando en su bootloader necesita la actualización de nuevo.</translation>
    </message>
    <message>
        <source>The logger did not answer: check the cable, that the logger is switched on and its battery is not empty, that this is the logger&apos;s port, and that no other program uses the port.</source>
        <translation>El registrador no respondió: compruebe el cable, que el registrador esté encendido y su batería no esté agotada, que este sea el puerto del registrador y que ningún otro programa esté usando el puerto.</translation>
    </message>
    <message>
        <source>Aborted because the firmware file could not be read!</source>
        <translation>¡Abortado porque no se pudo leer el archivo de firmware!</translation>
    </message>
    <message>
        <source>Aborted because serial port &quot;%1&quot; is not ready!</source>
        <translation>¡Abortado porque el puerto serie &quot;%1&quot; no está listo!</translation>
    </message>
    <message>
        <source>Aborted because error when reading/writing to serial port!</source>
        <translation>¡Abortado por un error de lectura/escritura en el puerto serie!</translation>
    </message>
    <message>
        <source>Process cancelled!</source>
        <translation>¡Proceso cancelado!</translation>
    </message>
    <message>
        <source>Aborted because no update is available for this logger!</source>
        <translation>¡Abortado porque no hay ninguna actualización disponible para este registrador!</translation>
    </message>
    <message>
        <source>Aborted because the logger is not ready!</source>
        <translation>¡Abortado porque el registrador no está listo!</translation>
    </message>
    <message>
        <source>Aborted because last line is wrong !</source>
        <translation>¡Abortado porque la última línea es incorrecta!</translation>
    </message>
    <message>
        <source>Aborted because conversion error!</source>
        <translation>¡Abortado por un error de conversión!</translation>
    </message>
    <message>
        <source>Repeat because programming error!</source>
        <translation>¡Se repite por un error de programación!</translation>
    </message>
    <message>
        <source>Update was not successfull!</source>
        <translation>¡La actualización no se completó correctamente!</translation>
    </message>
    <message>
        <source>Aborted because the logger transmitted an invalid answer!</source>
        <translation>¡Abortado porque el registrador envió una respuesta no válida!</translation>
    </message>
    <message>
        <source>There is no update available or the logger has another update ID!</source>
        <translation>¡No hay ninguna actualización disponible o el registrador tiene otro ID de actualización!</translation>
    </message>
    <message>
        <source>Only read update info!</source>
        <translation>¡Solo se leyó la información de actualización!</translation>
    </message>
    <message>
        <source>Fatal Exception has occurred!</source>
        <translation>¡Se ha producido una excepción fatal!</translation>
    </message>
    <message>
        <source>Start at serial port &quot;%1&quot;</source>
        <translation>Inicio en el puerto serie &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Progress %1%</source>
        <translation>Progreso %1%</translation>
    </message>
    <message>
        <source>Aborted because programming error at line %1 !</source>
        <translation>¡Abortado por un error de programación en la línea %1!</translation>
    </message>
    <message>
        <source>Aborted because conversion error at line  %1 !</source>
        <translation>¡Abortado por un error de conversión en la línea %1!</translation>
    </message>
    <message>
        <source>Repeat update because communication error!</source>
        <translation>¡Se repite la actualización por un error de comunicación!</translation>
    </message>
    <message>
        <source>Update class %1 [%2]</source>
        <translation>Clase de actualización %1 [%2]</translation>
    </message>
    <message>
        <source>Update Info %1</source>
        <translation>Información de actualización %1</translation>
    </message>
    <message>
        <source>Update %1 V%2 succesfully completed.</source>
        <translation>Actualización %1 V%2 completada correctamente.</translation>
    </message>
    <message>
        <source>Update %1</source>
        <translation>Actualización %1</translation>
    </message>
    <message>
        <source>Class %1 [%2]</source>
        <translation>Clase %1 [%2]</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versión %1</translation>
    </message>
    <message>
        <source>Platform %1 [%2]</source>
        <translation>Plataforma %1 [%2]</translation>
    </message>
    <message>
        <source>Print %1 [%2]</source>
        <translation>Placa %1 [%2]</translation>
    </message>
    <message>
        <source>Info %1</source>
        <translation>Información %1</translation>
    </message>
    <message>
        <source>Check %1</source>
        <translation>Comprobando %1</translation>
    </message>
    <message>
        <source>Vector table is saved.</source>
        <translation>Tabla de vectores guardada.</translation>
    </message>
    <message>
        <source>Vector table is programmed.</source>
        <translation>Tabla de vectores programada.</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Motivo: %1</translation>
    </message>
    <message>
        <source>The update of %1 on this port was interrupted and left the logger %2 in its bootloader. The logger on the port waits in its bootloader with the same hardware, but the port tells nothing that shows it is the same logger.</source>
        <translation>La actualización del %1 en este puerto se interrumpió y dejó el registrador %2 en su bootloader. El registrador de este puerto espera en su bootloader con el mismo hardware, pero nada del puerto demuestra que sea el mismo registrador.</translation>
    </message>
    <message>
        <source>Is the serial number on its label %1 ?</source>
        <translation>¿Es %1 el número de serie de su etiqueta?</translation>
    </message>
    <message>
        <source>Serial number %1 of the interrupted update of %2 not taken: only the port name ties that update to this logger</source>
        <translation>No se ha tomado el número de serie %1 de la actualización interrumpida del %2: solo el nombre del puerto relaciona esa actualización con este registrador</translation>
    </message>
    <message>
        <source>Serial number %1 taken from the interrupted update of %2, which read it before the logger was left in its bootloader</source>
        <translation>Número de serie %1 tomado de la actualización interrumpida del %2, que lo leyó antes de que el registrador quedara en su bootloader</translation>
    </message>
    <message>
        <source>Serial number %1 from the logger&apos;s label</source>
        <translation>Número de serie %1 de la etiqueta del registrador</translation>
    </message>
    <message>
        <source>Not updated: the logger reports serial number %1, not %2 as given from its label.</source>
        <translation>No actualizado: el registrador indica el número de serie %1, no el %2 indicado según su etiqueta.</translation>
    </message>
    <message>
        <source>Serial number %1</source>
        <translation>Número de serie %1</translation>
    </message>
    <message>
        <source>Gave up after %1 repeats: communication error!</source>
        <translation>¡Se abandonó tras %1 repeticiones: error de comunicación!</translation>
    </message>
    <message>
        <source>Gave up after %1 repeats: programming error!</source>
        <translation>¡Se abandonó tras %1 repeticiones: error de programación!</translation>
    </message>
    <message>
        <source>The update program ended unexpectedly: %1.</source>
        <translation>El programa de actualización terminó de forma inesperada: %1.</translation>
    </message>
    <message>
        <source>it did not exit by itself</source>
        <translation>no terminó por sí mismo</translation>
    </message>
    <message>
        <source>warning: the update journal is not written: %1</source>
        <translation>aviso: no se escribe el registro de actualizaciones: %1</translation>
    </message>
    <message>
        <source>warning: the update journal is not written any more: %1</source>
        <translation>aviso: ya no se escribe el registro de actualizaciones: %1</translation>
    </message>
    <message>
        <source>warning: the update journal&apos;s row %1 could not be completed: %2</source>
        <translation>aviso: no se pudo completar la fila %1 del registro de actualizaciones: %2</translation>
    </message>
    <message>
        <source>no such device</source>
        <translation>no existe el dispositivo</translation>
    </message>
    <message>
        <source>in use by another program</source>
        <translation>en uso por otro programa</translation>
    </message>
    <message>
        <source>in use by another program: %1</source>
        <translation>en uso por otro programa: %1</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permiso denegado</translation>
    </message>
    <message>
        <source>not a serial device</source>
        <translation>no es un dispositivo serie</translation>
    </message>
    <message>
        <source>the device was disconnected</source>
        <translation>el dispositivo se desconectó</translation>
    </message>
    <message>
        <source>the device was disconnected (%1)</source>
        <translation>el dispositivo se desconectó (%1)</translation>
    </message>
    <message>
        <source>settling: held by %1</source>
        <translation>estabilizándose: ocupado por %1</translation>
    </message>
    <message>
        <source>settling: %1</source>
        <translation>estabilizándose: %1</translation>
    </message>
    <message>
        <source>Waiting for its turn: %1 updates run at once</source>
        <translation>Esperando su turno (límite de actualizaciones simultáneas: %1)</translation>
    </message>
    <message>
        <source>Logger unplugged</source>
        <translation>Registrador desconectado</translation>
    </message>
    <message>
        <source>Logger plugged in</source>
        <translation>Registrador conectado</translation>
    </message>
    <message>
        <source>Not started: the station was stopped before its turn.</source>
        <translation>No iniciada: la estación se detuvo antes de su turno.</translation>
    </message>
    <message>
        <source>Not started: the station had made its %1 updates (--count).</source>
        <translation>No iniciada: la estación ya había hecho el número de actualizaciones indicado, %1 (--count).</translation>
    </message>
    <message>
        <source>interrupted (the run ended without recording its outcome)</source>
        <translation>interrumpida (la ejecución terminó sin registrar su resultado)</translation>
    </message>
    <message>
        <source>maybe</source>
        <translation>posiblemente</translation>
    </message>
    <message>
        <source>unknown (restart not confirmed)</source>
        <translation>desconocido (reinicio no confirmado)</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>sí</translation>
    </message>
    <message>
        <source>no</source>
        <translation>no</translation>
    </message>
    <message>
        <source>started</source>
        <translation>inicio</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>fin</translation>
    </message>
    <message>
        <source>program</source>
        <translation>programa</translation>
    </message>
    <message>
        <source>version</source>
        <translation>versión</translation>
    </message>
    <message>
        <source>computer</source>
        <translation>equipo</translation>
    </message>
    <message>
        <source>port</source>
        <translation>puerto</translation>
    </message>
    <message>
        <source>converter</source>
        <translation>convertidor</translation>
    </message>
    <message>
        <source>serial</source>
        <translation>número de serie</translation>
    </message>
    <message>
        <source>application</source>
        <translation>aplicación</translation>
    </message>
    <message>
        <source>class</source>
        <translation>clase</translation>
    </message>
    <message>
        <source>platform</source>
        <translation>plataforma</translation>
    </message>
    <message>
        <source>print</source>
        <translation>placa</translation>
    </message>
    <message>
        <source>bootloader class</source>
        <translation>clase del bootloader</translation>
    </message>
    <message>
        <source>bootloader version</source>
        <translation>versión del bootloader</translation>
    </message>
    <message>
        <source>entry</source>
        <translation>entrada del catálogo</translation>
    </message>
    <message>
        <source>image</source>
        <translation>imagen</translation>
    </message>
    <message>
        <source>file</source>
        <translation>archivo</translation>
    </message>
    <message>
        <source>file sha256</source>
        <translation>sha256 del archivo</translation>
    </message>
    <message>
        <source>lines sent</source>
        <translation>líneas enviadas</translation>
    </message>
    <message>
        <source>repeats</source>
        <translation>repeticiones</translation>
    </message>
    <message>
        <source>status</source>
        <translation>estado</translation>
    </message>
    <message>
        <source>outcome</source>
        <translation>resultado</translation>
    </message>
    <message>
        <source>left in bootloader</source>
        <translation>quedó en el bootloader</translation>
    </message>
    <message>
        <source>reason</source>
        <translation>motivo</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Versión</translation>
    </message>
    <message>
        <source>Platform</source>
        <translation>Plataforma</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Placa</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>BL</source>
        <translation>BL</translation>
    </message>
    <message>
        <source>Firmware file &apos;%1&apos; does not exist</source>
        <translation>El archivo de firmware &apos;%1&apos; no existe</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a folder, not a firmware file</source>
        <translation>&apos;%1&apos; es una carpeta, no un archivo de firmware</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a regular file</source>
        <translation>&apos;%1&apos; no es un archivo normal</translation>
    </message>
    <message>
        <source>Firmware file &apos;%1&apos; is larger than 4 MiB</source>
        <translation>El archivo de firmware &apos;%1&apos; ocupa más de 4 MiB</translation>
    </message>
    <message>
        <source>Cannot read firmware file &apos;%1&apos;: %2</source>
        <translation>No se puede leer el archivo de firmware &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>Firmware file &apos;%1&apos; is empty</source>
        <translation>El archivo de firmware &apos;%1&apos; está vacío</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a firmware file (binary data)</source>
        <translation>&apos;%1&apos; no es un archivo de firmware (datos binarios)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a firmware file: its first line must be &quot;bootloader=2&quot; or &quot;bootloader=3&quot;, not %2</source>
        <translation>&apos;%1&apos; no es un archivo de firmware: su primera línea debe ser &quot;bootloader=2&quot; o &quot;bootloader=3&quot;, no %2</translation>
    </message>
    <message>
        <source>a blank line</source>
        <translation>una línea en blanco</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>línea %1: %2</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>iniciando</translation>
    </message>
    <message>
        <source>repeat %1</source>
        <translation>repetición %1</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>comprobando</translation>
    </message>
    <message>
        <source>identifying</source>
        <translation>identificando</translation>
    </message>
    <message>
        <source>reading the hardware</source>
        <translation>leyendo el hardware</translation>
    </message>
    <message>
        <source>choosing the image</source>
        <translation>eligiendo la imagen</translation>
    </message>
    <message>
        <source>programming</source>
        <translation>programando</translation>
    </message>
    <message>
        <source>finishing</source>
        <translation>finalizando</translation>
    </message>
    <message>
        <source>repeating</source>
        <translation>repitiendo</translation>
    </message>
    <message>
        <source>done</source>
        <translation>completada</translation>
    </message>
    <message>
        <source>gave up</source>
        <translation>abandonada</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>cancelada</translation>
    </message>
    <message>
        <source>failed (%1)</source>
        <translation>fallida (%1)</translation>
    </message>
</context>
<context>
    <name>TQuestion</name>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>TStationTileWidget</name>
    <message>
        <source>Port</source>
        <translation>Puerto</translation>
    </message>
    <message>
        <source>The port of this tile</source>
        <translation>El puerto de este recuadro</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Where the port&apos;s update stands</source>
        <translation>En qué punto está la actualización del puerto</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progreso</translation>
    </message>
    <message>
        <source>How much of the image has been sent</source>
        <translation>Cuánto se ha enviado de la imagen</translation>
    </message>
    <message>
        <source>Logger</source>
        <translation>Registrador</translation>
    </message>
    <message>
        <source>The logger&apos;s serial number and image</source>
        <translation>El número de serie y la imagen del registrador</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Resultado</translation>
    </message>
    <message>
        <source>How the update ended, and when</source>
        <translation>Cómo terminó la actualización, y cuándo</translation>
    </message>
    <message>
        <source>&amp;Label this slot...</source>
        <translation>&amp;Etiquetar esta posición...</translation>
    </message>
</context>
<context>
    <name>TfrmHistory</name>
    <message>
        <source>Started (UTC)</source>
        <translation>Inicio (UTC)</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Puerto</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Número de serie</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Imagen</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Resultado</translation>
    </message>
    <message>
        <source>Left in bootloader</source>
        <translation>Quedó en el bootloader</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Motivo</translation>
    </message>
    <message>
        <source>%1: %2
</source>
        <translation>%1: %2
</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>&amp;Serial:</source>
        <translation>&amp;Número de serie:</translation>
    </message>
    <message>
        <source>any</source>
        <translation>cualquiera</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>&amp;Puerto:</translation>
    </message>
    <message>
        <source>any, e.g. ttyUSB0</source>
        <translation>cualquiera, p. ej. ttyUSB0</translation>
    </message>
    <message>
        <source>D&amp;ay (UTC):</source>
        <translation>&amp;Día (UTC):</translation>
    </message>
    <message>
        <source>any day</source>
        <translation>cualquier día</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Recargar</translation>
    </message>
    <message>
        <source>&amp;Details</source>
        <translation>De&amp;talles</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>&amp;Exportar CSV...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>The runs of the update journal, newest first</source>
        <translation>Las ejecuciones del registro de actualizaciones, las más recientes primero</translation>
    </message>
    <message>
        <source>Serial:</source>
        <translation>Número de serie:</translation>
    </message>
    <message>
        <source>Names the serial number filter</source>
        <translation>Da nombre al filtro del número de serie</translation>
    </message>
    <message>
        <source>Serial number filter</source>
        <translation>Filtro del número de serie</translation>
    </message>
    <message>
        <source>Lists only the runs of the logger with this serial number; empty: all</source>
        <translation>Solo muestra las ejecuciones del registrador con este número de serie; vacío: todas</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Puerto:</translation>
    </message>
    <message>
        <source>Names the port filter</source>
        <translation>Da nombre al filtro del puerto</translation>
    </message>
    <message>
        <source>Port filter</source>
        <translation>Filtro del puerto</translation>
    </message>
    <message>
        <source>Lists only the runs on this port or converter, also by its short name; empty: all</source>
        <translation>Solo muestra las ejecuciones en este puerto o convertidor, también por su nombre corto; vacío: todas</translation>
    </message>
    <message>
        <source>Day (UTC):</source>
        <translation>Día (UTC):</translation>
    </message>
    <message>
        <source>Names the day filter</source>
        <translation>Da nombre al filtro del día</translation>
    </message>
    <message>
        <source>Day filter</source>
        <translation>Filtro del día</translation>
    </message>
    <message>
        <source>Lists only the runs started on this day (UTC); any day: all</source>
        <translation>Solo muestra las ejecuciones iniciadas este día (UTC); cualquier día: todas</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Recargar</translation>
    </message>
    <message>
        <source>Reads the journal again</source>
        <translation>Vuelve a leer el registro</translation>
    </message>
    <message>
        <source>Runs</source>
        <translation>Ejecuciones</translation>
    </message>
    <message>
        <source>One row per run of an update, newest first</source>
        <translation>Una fila por cada ejecución de una actualización, las más recientes primero</translation>
    </message>
    <message>
        <source>Journal state</source>
        <translation>Estado del registro</translation>
    </message>
    <message>
        <source>What was read from the journal</source>
        <translation>Lo que se leyó del registro</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Detalles</translation>
    </message>
    <message>
        <source>Shows every recorded fact of the selected run</source>
        <translation>Muestra todos los datos registrados de la ejecución seleccionada</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>Exportar CSV</translation>
    </message>
    <message>
        <source>Writes the listed runs to a CSV file</source>
        <translation>Escribe las ejecuciones de la lista en un archivo CSV</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Closes the history window</source>
        <translation>Cierra la ventana del historial</translation>
    </message>
    <message>
        <source>A serial number is at most 4294967295.</source>
        <translation>Un número de serie no puede ser mayor que 4294967295.</translation>
    </message>
    <message>
        <source>Reading the journal...</source>
        <translation>Leyendo el registro...</translation>
    </message>
    <message>
        <source>The journal cannot be read: %1 It is busy: press Refresh to try again.</source>
        <translation>No se puede leer el registro: %1 Está ocupado: pulse Recargar para volver a intentarlo.</translation>
    </message>
    <message>
        <source>The journal cannot be read: %1</source>
        <translation>No se puede leer el registro: %1</translation>
    </message>
    <message>
        <source>The journal is empty: no update has been recorded yet.</source>
        <translation>El registro está vacío: aún no se ha registrado ninguna actualización.</translation>
    </message>
    <message>
        <source>There is no journal yet: no update has been recorded on this computer.</source>
        <translation>Aún no hay registro: no se ha registrado ninguna actualización en este equipo.</translation>
    </message>
    <message>
        <source>No run matches the filter.</source>
        <translation>Ninguna ejecución coincide con el filtro.</translation>
    </message>
    <message>
        <source>The latest %1 runs, newest first; the filters find older ones.</source>
        <translation>Las últimas %1 ejecuciones, las más recientes primero; los filtros encuentran las anteriores.</translation>
    </message>
    <message>
        <source>1 run.</source>
        <translation>1 ejecución.</translation>
    </message>
    <message>
        <source>%1 runs, newest first.</source>
        <translation>%1 ejecuciones, las más recientes primero.</translation>
    </message>
    <message>
        <source>Run details</source>
        <translation>Detalles de la ejecución</translation>
    </message>
    <message>
        <source>Every recorded fact of one run</source>
        <translation>Todos los datos registrados de una ejecución</translation>
    </message>
    <message>
        <source>Facts</source>
        <translation>Datos</translation>
    </message>
    <message>
        <source>One fact of the run per line: its name and its value</source>
        <translation>Un dato de la ejecución por línea: su nombre y su valor</translation>
    </message>
    <message>
        <source>Closes the run&apos;s details</source>
        <translation>Cierra los detalles de la ejecución</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>Archivos CSV (*.csv);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written: %2</source>
        <translation>No se puede escribir el archivo &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>TfrmInfo</name>
    <message>
        <source>Kelvo Firmware Update %1
Third-party software: see THIRD-PARTY-NOTICES.txt in
%2</source>
        <translation>Actualización de firmware Kelvo %1
Software de terceros: consulte THIRD-PARTY-NOTICES.txt en
%2</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Resumen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>Info</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>File version</source>
        <translation>Versión de archivo</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Workshop</source>
        <translation>Taller</translation>
    </message>
    <message>
        <source>Station...</source>
        <translation>Estación...</translation>
    </message>
    <message>
        <source>History...</source>
        <translation>Historial...</translation>
    </message>
    <message>
        <source>Comport:</source>
        <translation>Puerto COM:</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Read info only</source>
        <translation>Leer solo la información</translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation>Número de serie:</translation>
    </message>
    <message>
        <source>from the label</source>
        <translation>de la etiqueta</translation>
    </message>
    <message>
        <source>For a logger found in its bootloader, which does not tell its serial number: the number on its label. Empty: none.</source>
        <translation>Para un registrador encontrado en su bootloader, que no indica su número de serie: el número de su etiqueta. Vacío: ninguno.</translation>
    </message>
    <message>
        <source>Firmware files (*.kfw)</source>
        <translation>Archivos de firmware (*.kfw)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Todos los archivos (*)</translation>
    </message>
    <message>
        <source>The serial number &quot;%1&quot; is not one from a logger&apos;s label (a number from 1 to 4294967295): nothing was started.</source>
        <translation>El número de serie &quot;%1&quot; no es el de la etiqueta de un registrador (un número de 1 a 4294967295): no se ha iniciado nada.</translation>
    </message>
</context>
<context>
    <name>TfrmMessage</name>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>TfrmProtocol</name>
    <message>
        <source>Report</source>
        <translation>Informe</translation>
    </message>
</context>
<context>
    <name>TfrmStation</name>
    <message>
        <source>Do you really cancel all running updates ?<byte value="xd"/>
A logger cancelled while it is programmed waits in its bootloader until it is updated again.</source>
        <translation>¿Seguro que desea cancelar todas las actualizaciones en curso?<byte value="xd"/>
Un registrador cuya actualización se cancela mientras se programa espera en su bootloader hasta que se vuelva a actualizar.</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>quedan %1</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>settling</source>
        <translation>estabilizándose</translation>
    </message>
    <message>
        <source>programming</source>
        <translation>programando</translation>
    </message>
    <message>
        <source>identifying</source>
        <translation>identificando</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Serial %1</source>
        <translation>Número de serie %1</translation>
    </message>
    <message>
        <source>done</source>
        <translation>completada</translation>
    </message>
    <message>
        <source>done %1</source>
        <translation>completada, versión %1</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>cancelada</translation>
    </message>
    <message>
        <source>failed (%1)</source>
        <translation>fallida (%1)</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>esperando</translation>
    </message>
    <message>
        <source>not started: the station stops</source>
        <translation>no iniciada: la estación se detiene</translation>
    </message>
    <message>
        <source>waiting for its turn</source>
        <translation>esperando su turno</translation>
    </message>
    <message>
        <source>here at start: plug it in again to update it</source>
        <translation>ya estaba al iniciar: vuelva a conectarlo para actualizarlo</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fallida</translation>
    </message>
    <message>
        <source>%1 - Station</source>
        <translation>%1 - Estación</translation>
    </message>
    <message>
        <source>&amp;Only loggers plugged in from now on</source>
        <translation>&amp;Solo registradores conectados a partir de ahora</translation>
    </message>
    <message>
        <source>Loggers present when the station starts are updated only once they have been unplugged and plugged in again.</source>
        <translation>Los registradores presentes al iniciar la estación solo se actualizan después de desconectarlos y volver a conectarlos.</translation>
    </message>
    <message>
        <source>At &amp;most at once:</source>
        <translation>Como &amp;máximo a la vez:</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Iniciar</translation>
    </message>
    <message>
        <source>Stop s&amp;tarting</source>
        <translation>&amp;No iniciar más</translation>
    </message>
    <message>
        <source>No new update starts; the running ones finish.</source>
        <translation>No se inicia ninguna actualización nueva; las que están en curso terminan.</translation>
    </message>
    <message>
        <source>Cancel &amp;all</source>
        <translation>Cancelar &amp;todas</translation>
    </message>
    <message>
        <source>Cancels the running updates.</source>
        <translation>Cancela las actualizaciones en curso.</translation>
    </message>
    <message>
        <source>Not started</source>
        <translation>Sin iniciar</translation>
    </message>
    <message>
        <source>Workshop station</source>
        <translation>Estación de taller</translation>
    </message>
    <message>
        <source>Updates every logger plugged in, a tile per port</source>
        <translation>Actualiza cada registrador conectado, un recuadro por puerto</translation>
    </message>
    <message>
        <source>Only loggers plugged in from now on</source>
        <translation>Solo registradores conectados a partir de ahora</translation>
    </message>
    <message>
        <source>Leaves the loggers present at the start alone until they are plugged in again</source>
        <translation>No toca los registradores presentes al inicio hasta que se vuelvan a conectar</translation>
    </message>
    <message>
        <source>At most at once</source>
        <translation>Como máximo a la vez</translation>
    </message>
    <message>
        <source>How many updates run at the same time</source>
        <translation>Cuántas actualizaciones se ejecutan al mismo tiempo</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Iniciar</translation>
    </message>
    <message>
        <source>Starts the station after its question</source>
        <translation>Inicia la estación tras su pregunta</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Recuento</translation>
    </message>
    <message>
        <source>Updates done, failed, in progress and waiting</source>
        <translation>Actualizaciones completadas, fallidas, en curso y en espera</translation>
    </message>
    <message>
        <source>Stop starting</source>
        <translation>No iniciar más</translation>
    </message>
    <message>
        <source>Cancel all</source>
        <translation>Cancelar todas</translation>
    </message>
    <message>
        <source>At most at once:</source>
        <translation>Como máximo a la vez:</translation>
    </message>
    <message>
        <source>Names the box beside it</source>
        <translation>Da nombre al cuadro de al lado</translation>
    </message>
    <message>
        <source>Ports</source>
        <translation>Puertos</translation>
    </message>
    <message>
        <source>A tile per port with its logger&apos;s update</source>
        <translation>Un recuadro por puerto con la actualización de su registrador</translation>
    </message>
    <message>
        <source>The visible part of the tiles</source>
        <translation>La parte visible de los recuadros</translation>
    </message>
    <message>
        <source>Tiles</source>
        <translation>Recuadros</translation>
    </message>
    <message>
        <source>The ports the station has seen</source>
        <translation>Los puertos que ha visto la estación</translation>
    </message>
    <message>
        <source>The station cannot start: %1</source>
        <translation>La estación no puede iniciarse: %1</translation>
    </message>
    <message>
        <source>Watching the ports</source>
        <translation>Vigilando los puertos</translation>
    </message>
    <message>
        <source>%1 done, %2 failed, %3 in progress, %4 waiting</source>
        <translation>completadas: %1, fallidas: %2, en curso: %3, en espera: %4</translation>
    </message>
    <message>
        <source>; the station has stopped</source>
        <translation>; la estación se ha detenido</translation>
    </message>
    <message>
        <source>; cancelling</source>
        <translation>; cancelando</translation>
    </message>
    <message>
        <source>; stopping: no new update starts</source>
        <translation>; deteniéndose: no se inicia ninguna actualización nueva</translation>
    </message>
    <message>
        <source>Slot label</source>
        <translation>Etiqueta de la posición</translation>
    </message>
    <message>
        <source>The label of the slot at %1 (empty: the port&apos;s name):</source>
        <translation>La etiqueta de la posición en %1 (vacía: el nombre del puerto):</translation>
    </message>
    <message>
        <source>The slot label could not be saved in %1: it holds until the program ends.</source>
        <translation>No se pudo guardar la etiqueta de la posición en %1: se mantiene hasta que termine el programa.</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Detenida</translation>
    </message>
</context>
</TS>
