<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>TAccessNames</name>
    <message>
        <source>Kelvo Firmware Update</source>
        <translation>Mise à jour du firmware Kelvo</translation>
    </message>
    <message>
        <source>Updates the firmware of a Kelvo logger</source>
        <translation>Met à jour le firmware d&apos;un enregistreur Kelvo</translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>Barre de menus</translation>
    </message>
    <message>
        <source>Info and Workshop menus</source>
        <translation>Menus Info et Atelier</translation>
    </message>
    <message>
        <source>Update controls</source>
        <translation>Commandes de mise à jour</translation>
    </message>
    <message>
        <source>Port, progress and the update&apos;s buttons</source>
        <translation>Port, progression et boutons de la mise à jour</translation>
    </message>
    <message>
        <source>Separator</source>
        <translation>Séparateur</translation>
    </message>
    <message>
        <source>A line under the menu bar</source>
        <translation>Une ligne sous la barre de menus</translation>
    </message>
    <message>
        <source>Comport:</source>
        <translation>Port série&#xa0;:</translation>
    </message>
    <message>
        <source>Names the port box</source>
        <translation>Nomme la liste des ports</translation>
    </message>
    <message>
        <source>Comport</source>
        <translation>Port série</translation>
    </message>
    <message>
        <source>The serial port of the logger; a name may be typed</source>
        <translation>Le port série de l&apos;enregistreur&#xa0;; un nom peut être saisi</translation>
    </message>
    <message>
        <source>The serial port of the logger</source>
        <translation>Le port série de l&apos;enregistreur</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>How much of the update is done</source>
        <translation>Avancement de la mise à jour</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>Starts the update of the logger on the chosen port (Alt+U)</source>
        <translation>Lance la mise à jour de l&apos;enregistreur sur le port choisi (Alt+U)</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Updates the logger with a firmware file (Alt+F)</source>
        <translation>Met à jour l&apos;enregistreur avec un fichier firmware (Alt+F)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Closes the program (Alt+C)</source>
        <translation>Ferme le programme (Alt+C)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Cancels the running update (Alt+A)</source>
        <translation>Annule la mise à jour en cours (Alt+A)</translation>
    </message>
    <message>
        <source>Read info only</source>
        <translation>Lire les infos uniquement</translation>
    </message>
    <message>
        <source>Stops once the logger&apos;s information has been read (Alt+R)</source>
        <translation>S&apos;arrête dès que les informations de l&apos;enregistreur ont été lues (Alt+R)</translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation>Numéro de série&#xa0;:</translation>
    </message>
    <message>
        <source>Names the serial number field</source>
        <translation>Nomme le champ du numéro de série</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Numéro de série</translation>
    </message>
    <message>
        <source>The number on the label of a logger found in its bootloader</source>
        <translation>Le numéro inscrit sur l&apos;étiquette d&apos;un enregistreur trouvé dans son bootloader</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>The state of the update</source>
        <translation>L&apos;état de la mise à jour</translation>
    </message>
    <message>
        <source>Status text</source>
        <translation>Texte d&apos;état</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Rapport</translation>
    </message>
    <message>
        <source>The timestamped report of the update</source>
        <translation>Le rapport horodaté de la mise à jour</translation>
    </message>
    <message>
        <source>The report&apos;s lines, each with its time</source>
        <translation>Les lignes du rapport, chacune avec son heure</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>The outcome of the update</source>
        <translation>Le résultat de la mise à jour</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>The outcome of the update in words</source>
        <translation>Le résultat de la mise à jour en toutes lettres</translation>
    </message>
    <message>
        <source>Buttons</source>
        <translation>Boutons</translation>
    </message>
    <message>
        <source>The message&apos;s button</source>
        <translation>Le bouton du message</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Closes the message (Alt+O)</source>
        <translation>Ferme le message (Alt+O)</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Vue d&apos;ensemble</translation>
    </message>
    <message>
        <source>The built-in firmware images and the program&apos;s version</source>
        <translation>Les images firmware intégrées et la version du programme</translation>
    </message>
    <message>
        <source>Firmware images</source>
        <translation>Images firmware</translation>
    </message>
    <message>
        <source>One row per firmware image the program holds</source>
        <translation>Une ligne par image firmware contenue dans le programme</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>The program&apos;s version and where its notices are</source>
        <translation>La version du programme et l&apos;emplacement de ses mentions de licence</translation>
    </message>
    <message>
        <source>The overview&apos;s button</source>
        <translation>Le bouton de la vue d&apos;ensemble</translation>
    </message>
    <message>
        <source>Closes the overview (Alt+O)</source>
        <translation>Ferme la vue d&apos;ensemble (Alt+O)</translation>
    </message>
</context>
<context>
    <name>TCoreTexts</name>
    <message>
        <source>Kelvo Firmware Update</source>
        <translation>Mise à jour du firmware Kelvo</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>This update clears all measurements!</source>
        <translation>Cette mise à jour efface toutes les mesures&#xa0;!</translation>
    </message>
    <message>
        <source>Do you really continue ?</source>
        <translation>Voulez-vous vraiment continuer&#xa0;?</translation>
    </message>
    <message>
        <source>Do you save your measurements ?</source>
        <translation>Avez-vous sauvegardé vos mesures&#xa0;?</translation>
    </message>
    <message>
        <source>Do you really continue without saving ?</source>
        <translation>Voulez-vous vraiment continuer sans sauvegarder&#xa0;?</translation>
    </message>
    <message>
        <source>The update is not finished!</source>
        <translation>La mise à jour n&apos;est pas terminée&#xa0;!</translation>
    </message>
    <message>
        <source>Do you really close the program ?</source>
        <translation>Voulez-vous vraiment fermer le programme&#xa0;?</translation>
    </message>
    <message>
        <source>The logger is waiting in its bootloader: run the update again to finish it.</source>
        <translation>L&apos;enregistreur attend dans son bootloader&#xa0;: relancez la mise à jour pour la terminer.</translation>
    </message>
    <message>
        <source>The logger is waiting in its bootloader, where it does not tell its serial number: update it again with the serial number from its label (kelvo-update --serial N, or the serial number field of the internal mode).</source>
        <translation>L&apos;enregistreur attend dans son bootloader, où il n&apos;indique pas son numéro de série&#xa0;: mettez-le à jour à nouveau avec le numéro de série de son étiquette (kelvo-update --serial N, ou le champ du numéro de série du mode interne).</translation>
    </message>
    <message>
        <source>in its bootloader, serial unknown: update it with --serial</source>
        <translation>dans son bootloader, numéro de série inconnu&#xa0;: mettez-le à jour avec --serial</translation>
    </message>
    <message>
        <source>The port was lost while the logger restarted: restart could not be confirmed (plug it in again to check).</source>
        <translation>Le port a été perdu pendant le redémarrage de l&apos;enregistreur&#xa0;: le redémarrage n&apos;a pas pu être confirmé (rebranchez-le pour vérifier).</translation>
    </message>
    <message>
        <source>Every line was programmed and the finish request sent; whether the logger restarted into its new firmware is unknown. Plug it in again: a logger that still waits in its bootloader needs the update again.</source>
        <translation>Toutes les lignes ont été programmées et la demande de fin a été envoyée&#xa0;; on ne sait pas si l&apos;enregistreur a redémarré sur son nouveau firmware. Rebranchez-le&#xa0;: un enregistreur qui attend encore dans son bootloader doit être mis à jour à nouveau.</translation>
    </message>
    <message>
        <source>The logger did not answer: check the cable, that the logger is switched on and its battery is not empty, that this is the logger&apos;s port, and that no other program uses the port.</source>
        <translation>L&apos;enregistreur n&apos;a pas répondu&#xa0;: vérifiez le câble, que l&apos;enregistreur est allumé et que sa batterie n&apos;est pas vide, qu&apos;il s&apos;agit bien du port de l&apos;enregistreur et qu&apos;aucun autre programme n&apos;utilise ce port.</translation>
    </message>
    <message>
        <source>Aborted because the firmware file could not be read!</source>
        <translation>Abandon&#xa0;: le fichier firmware n&apos;a pas pu être lu&#xa0;!</translation>
    </message>
    <message>
        <source>Aborted because serial port &quot;%1&quot; is not ready!</source>
        <translation>Abandon&#xa0;: le port série «&#xa0;%1&#xa0;» n&apos;est pas prêt&#xa0;!</translation>
    </message>
    <message>
        <source>Aborted because error when reading/writing to serial port!</source>
        <translation>Abandon&#xa0;: erreur de lecture/écriture sur le port série&#xa0;!</translation>
    </message>
    <message>
        <source>Process cancelled!</source>
        <translation>Opération annulée&#xa0;!</translation>
    </message>
    <message>
        <source>Aborted because no update is available for this logger!</source>
        <translation>Abandon&#xa0;: aucune mise à jour n&apos;est disponible pour cet enregistreur&#xa0;!</translation>
    </message>
    <message>
        <source>Aborted because the logger is not ready!</source>
        <translation>Abandon&#xa0;: l&apos;enregistreur n&apos;est pas prêt&#xa0;!</translation>
    </message>
    <message>
        <source>Aborted because last line is wrong !</source>
        <translation>Abandon&#xa0;: la dernière ligne est erronée&#xa0;!</translation>
    </message>
    <message>
        <source>Aborted because conversion error!</source>
        <translation>Abandon&#xa0;: erreur de conversion&#xa0;!</translation>
    </message>
    <message>
        <source>Repeat because programming error!</source>
        <translation>Nouvel essai&#xa0;: erreur de programmation&#xa0;!</translation>
    </message>
    <message>
        <source>Update was not successfull!</source>
        <translation>La mise à jour a échoué&#xa0;!</translation>
    </message>
    <message>
        <source>Aborted because the logger transmitted an invalid answer!</source>
        <translation>Abandon&#xa0;: l&apos;enregistreur a transmis une réponse non valide&#xa0;!</translation>
    </message>
    <message>
        <source>There is no update available or the logger has another update ID!</source>
        <translation>Aucune mise à jour n&apos;est disponible ou l&apos;enregistreur a un autre ID de mise à jour&#xa0;!</translation>
    </message>
    <message>
        <source>Only read update info!</source>
        <translation>Seules les infos de mise à jour ont été lues&#xa0;!</translation>
    </message>
    <message>
        <source>Fatal Exception has occurred!</source>
        <translation>Une exception fatale s&apos;est produite&#xa0;!</translation>
    </message>
    <message>
        <source>Start at serial port &quot;%1&quot;</source>
        <translation>Démarrage sur le port série «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Progress %1%</source>
        <translation>Progression %1&#xa0;%</translation>
    </message>
    <message>
        <source>Aborted because programming error at line %1 !</source>
        <translation>Abandon&#xa0;: erreur de programmation à la ligne %1&#xa0;!</translation>
    </message>
    <message>
        <source>Aborted because conversion error at line  %1 !</source>
        <translation>Abandon&#xa0;: erreur de conversion à la ligne %1&#xa0;!</translation>
    </message>
    <message>
        <source>Repeat update because communication error!</source>
        <translation>Nouvel essai de la mise à jour&#xa0;: erreur de communication&#xa0;!</translation>
    </message>
    <message>
        <source>Update class %1 [%2]</source>
        <translation>Classe de mise à jour %1 [%2]</translation>
    </message>
    <message>
        <source>Update Info %1</source>
        <translation>Info de mise à jour %1</translation>
    </message>
    <message>
        <source>Update %1 V%2 succesfully completed.</source>
        <translation>Mise à jour %1 V%2 terminée avec succès.</translation>
    </message>
    <message>
        <source>Update %1</source>
        <translation>Mise à jour %1</translation>
    </message>
    <message>
        <source>Class %1 [%2]</source>
        <translation>Classe %1 [%2]</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Platform %1 [%2]</source>
        <translation>Plateforme %1 [%2]</translation>
    </message>
    <message>
        <source>Print %1 [%2]</source>
        <translation>Carte %1 [%2]</translation>
    </message>
    <message>
        <source>Info %1</source>
        <translation>Info %1</translation>
    </message>
    <message>
        <source>Check %1</source>
        <translation>Vérification %1</translation>
    </message>
    <message>
        <source>Vector table is saved.</source>
        <translation>La table des vecteurs est sauvegardée.</translation>
    </message>
    <message>
        <source>Vector table is programmed.</source>
        <translation>La table des vecteurs est programmée.</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Motif&#xa0;: %1</translation>
    </message>
    <message>
        <source>The update of %1 on this port was interrupted and left the logger %2 in its bootloader. The logger on the port waits in its bootloader with the same hardware, but the port tells nothing that shows it is the same logger.</source>
        <translation>La mise à jour du %1 sur ce port a été interrompue et a laissé l&apos;enregistreur %2 dans son bootloader. L&apos;enregistreur présent sur le port attend dans son bootloader avec le même matériel, mais rien sur le port n&apos;indique qu&apos;il s&apos;agit du même enregistreur.</translation>
    </message>
    <message>
        <source>Is the serial number on its label %1 ?</source>
        <translation>Le numéro de série sur son étiquette est-il %1&#xa0;?</translation>
    </message>
    <message>
        <source>Serial number %1 of the interrupted update of %2 not taken: only the port name ties that update to this logger</source>
        <translation>Numéro de série %1 de la mise à jour interrompue du %2 non repris&#xa0;: seul le nom du port relie cette mise à jour à cet enregistreur</translation>
    </message>
    <message>
        <source>Serial number %1 taken from the interrupted update of %2, which read it before the logger was left in its bootloader</source>
        <translation>Numéro de série %1 repris de la mise à jour interrompue du %2, qui l&apos;avait lu avant que l&apos;enregistreur ne reste dans son bootloader</translation>
    </message>
    <message>
        <source>Serial number %1 from the logger&apos;s label</source>
        <translation>Numéro de série %1 d&apos;après l&apos;étiquette de l&apos;enregistreur</translation>
    </message>
    <message>
        <source>Not updated: the logger reports serial number %1, not %2 as given from its label.</source>
        <translation>Non mis à jour&#xa0;: l&apos;enregistreur indique le numéro de série %1, et non %2 comme indiqué d&apos;après son étiquette.</translation>
    </message>
    <message>
        <source>Serial number %1</source>
        <translation>Numéro de série %1</translation>
    </message>
    <message>
        <source>Gave up after %1 repeats: communication error!</source>
        <translation>Abandon après %1 répétitions&#xa0;: erreur de communication&#xa0;!</translation>
    </message>
    <message>
        <source>Gave up after %1 repeats: programming error!</source>
        <translation>Abandon après %1 répétitions&#xa0;: erreur de programmation&#xa0;!</translation>
    </message>
    <message>
        <source>The update program ended unexpectedly: %1.</source>
        <translation>Le programme de mise à jour s&apos;est terminé de manière inattendue&#xa0;: %1.</translation>
    </message>
    <message>
        <source>it did not exit by itself</source>
        <translation>il ne s&apos;est pas terminé de lui-même</translation>
    </message>
    <message>
        <source>warning: the update journal is not written: %1</source>
        <translation>avertissement&#xa0;: le journal des mises à jour n&apos;est pas écrit&#xa0;: %1</translation>
    </message>
    <message>
        <source>warning: the update journal is not written any more: %1</source>
        <translation>avertissement&#xa0;: le journal des mises à jour n&apos;est plus écrit&#xa0;: %1</translation>
    </message>
    <message>
        <source>warning: the update journal&apos;s row %1 could not be completed: %2</source>
        <translation>avertissement&#xa0;: la ligne %1 du journal des mises à jour n&apos;a pas pu être complétée&#xa0;: %2</translation>
    </message>
    <message>
        <source>no such device</source>
        <translation>périphérique introuvable</translation>
    </message>
    <message>
        <source>in use by another program</source>
        <translation>utilisé par un autre programme</translation>
    </message>
    <message>
        <source>in use by another program: %1</source>
        <translation>utilisé par un autre programme&#xa0;: %1</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>accès refusé</translation>
    </message>
    <message>
        <source>not a serial device</source>
        <translation>pas un périphérique série</translation>
    </message>
    <message>
        <source>the device was disconnected</source>
        <translation>le périphérique a été déconnecté</translation>
    </message>
    <message>
        <source>the device was disconnected (%1)</source>
        <translation>le périphérique a été déconnecté (%1)</translation>
    </message>
    <message>
        <source>settling: held by %1</source>
        <translation>stabilisation&#xa0;: occupé par %1</translation>
    </message>
    <message>
        <source>settling: %1</source>
        <translation>stabilisation&#xa0;: %1</translation>
    </message>
    <message>
        <source>Waiting for its turn: %1 updates run at once</source>
        <translation>En attente de son tour&#xa0;: mises à jour simultanées limitées à %1</translation>
    </message>
    <message>
        <source>Logger unplugged</source>
        <translation>Enregistreur débranché</translation>
    </message>
    <message>
        <source>Logger plugged in</source>
        <translation>Enregistreur branché</translation>
    </message>
    <message>
        <source>Not started: the station was stopped before its turn.</source>
        <translation>Non démarrée&#xa0;: la station a été arrêtée avant son tour.</translation>
    </message>
    <message>
        <source>Not started: the station had made its %1 updates (--count).</source>
        <translation>Non démarrée&#xa0;: la station avait déjà effectué le nombre de mises à jour prévu (%1, --count).</translation>
    </message>
    <message>
        <source>interrupted (the run ended without recording its outcome)</source>
        <translation>interrompue (l&apos;exécution s&apos;est terminée sans enregistrer son résultat)</translation>
    </message>
    <message>
        <source>maybe</source>
        <translation>peut-être</translation>
    </message>
    <message>
        <source>unknown (restart not confirmed)</source>
        <translation>inconnu (redémarrage non confirmé)</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>no</source>
        <translation>non</translation>
    </message>
    <message>
        <source>started</source>
        <translation>début</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>fin</translation>
    </message>
    <message>
        <source>program</source>
        <translation>programme</translation>
    </message>
    <message>
        <source>version</source>
        <translation>version</translation>
    </message>
    <message>
        <source>computer</source>
        <translation>ordinateur</translation>
    </message>
    <message>
        <source>port</source>
        <translation>port</translation>
    </message>
    <message>
        <source>converter</source>
        <translation>convertisseur</translation>
    </message>
    <message>
        <source>serial</source>
        <translation>numéro de série</translation>
    </message>
    <message>
        <source>application</source>
        <translation>application</translation>
    </message>
    <message>
        <source>class</source>
        <translation>classe</translation>
    </message>
    <message>
        <source>platform</source>
        <translation>plateforme</translation>
    </message>
    <message>
        <source>print</source>
        <translation>carte</translation>
    </message>
    <message>
        <source>bootloader class</source>
        <translation>classe du bootloader</translation>
    </message>
    <message>
        <source>bootloader version</source>
        <translation>version du bootloader</translation>
    </message>
    <message>
        <source>entry</source>
        <translation>entrée</translation>
    </message>
    <message>
        <source>image</source>
        <translation>image</translation>
    </message>
    <message>
        <source>file</source>
        <translation>fichier</translation>
    </message>
    <message>
        <source>file sha256</source>
        <translation>sha256 du fichier</translation>
    </message>
    <message>
        <source>lines sent</source>
        <translation>lignes envoyées</translation>
    </message>
    <message>
        <source>repeats</source>
        <translation>répétitions</translation>
    </message>
    <message>
        <source>status</source>
        <translation>statut</translation>
    </message>
    <message>
        <source>outcome</source>
        <translation>résultat</translation>
    </message>
    <message>
        <source>left in bootloader</source>
        <translation>laissé dans le bootloader</translation>
    </message>
    <message>
        <source>reason</source>
        <translation>motif</translation>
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
        <translation>Plateforme</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Carte</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>BL</source>
        <translation>BL</translation>
    </message>
    <message>
        <source>Firmware file &apos;%1&apos; does not exist</source>
        <translation>Le fichier firmware «&#xa0;%1&#xa0;» n&apos;existe pas</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a folder, not a firmware file</source>
        <translation>«&#xa0;%1&#xa0;» est un dossier, pas un fichier firmware</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a regular file</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>Firmware file &apos;%1&apos; is larger than 4 MiB</source>
        <translation>Le fichier firmware «&#xa0;%1&#xa0;» dépasse 4 MiB</translation>
    </message>
    <message>
        <source>Cannot read firmware file &apos;%1&apos;: %2</source>
        <translation>Impossible de lire le fichier firmware «&#xa0;%1&#xa0;»&#xa0;: %2</translation>
    </message>
    <message>
        <source>Firmware file &apos;%1&apos; is empty</source>
        <translation>Le fichier firmware «&#xa0;%1&#xa0;» est vide</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a firmware file (binary data)</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas un fichier firmware (données binaires)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a firmware file: its first line must be &quot;bootloader=2&quot; or &quot;bootloader=3&quot;, not %2</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas un fichier firmware&#xa0;: sa première ligne doit être &quot;bootloader=2&quot; ou &quot;bootloader=3&quot;, et non %2</translation>
    </message>
    <message>
        <source>a blank line</source>
        <translation>une ligne vide</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>ligne %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>démarrage</translation>
    </message>
    <message>
        <source>repeat %1</source>
        <translation>répétition %1</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>vérification</translation>
    </message>
    <message>
        <source>identifying</source>
        <translation>identification</translation>
    </message>
    <message>
        <source>reading the hardware</source>
        <translation>lecture du matériel</translation>
    </message>
    <message>
        <source>choosing the image</source>
        <translation>choix de l&apos;image</translation>
    </message>
    <message>
        <source>programming</source>
        <translation>programmation</translation>
    </message>
    <message>
        <source>finishing</source>
        <translation>finalisation</translation>
    </message>
    <message>
        <source>repeating</source>
        <translation>répétition</translation>
    </message>
    <message>
        <source>done</source>
        <translation>terminé</translation>
    </message>
    <message>
        <source>gave up</source>
        <translation>abandonné</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>annulé</translation>
    </message>
    <message>
        <source>failed (%1)</source>
        <translation>échec (%1)</translation>
    </message>
</context>
<context>
    <name>TQuestion</name>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
</context>
<context>
    <name>TStationTileWidget</name>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>The port of this tile</source>
        <translation>Le port de cette vignette</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Where the port&apos;s update stands</source>
        <translation>Où en est la mise à jour sur ce port</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>How much of the image has been sent</source>
        <translation>Quelle part de l&apos;image a été envoyée</translation>
    </message>
    <message>
        <source>Logger</source>
        <translation>Enregistreur</translation>
    </message>
    <message>
        <source>The logger&apos;s serial number and image</source>
        <translation>Le numéro de série et l&apos;image de l&apos;enregistreur</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>How the update ended, and when</source>
        <translation>Comment et quand la mise à jour s&apos;est terminée</translation>
    </message>
    <message>
        <source>&amp;Label this slot...</source>
        <translation>&amp;Nommer cet emplacement...</translation>
    </message>
</context>
<context>
    <name>TfrmHistory</name>
    <message>
        <source>Started (UTC)</source>
        <translation>Début (UTC)</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Numéro de série</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Statut</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>Left in bootloader</source>
        <translation>Laissé dans le bootloader</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Motif</translation>
    </message>
    <message>
        <source>%1: %2
</source>
        <translation>%1&#xa0;: %2
</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>&amp;Serial:</source>
        <translation>&amp;Numéro de série&#xa0;:</translation>
    </message>
    <message>
        <source>any</source>
        <translation>tous</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>&amp;Port&#xa0;:</translation>
    </message>
    <message>
        <source>any, e.g. ttyUSB0</source>
        <translation>tous, p. ex. ttyUSB0</translation>
    </message>
    <message>
        <source>D&amp;ay (UTC):</source>
        <translation>&amp;Jour (UTC)&#xa0;:</translation>
    </message>
    <message>
        <source>any day</source>
        <translation>tous les jours</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Actualiser</translation>
    </message>
    <message>
        <source>&amp;Details</source>
        <translation>&amp;Détails</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>&amp;Exporter en CSV...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>The runs of the update journal, newest first</source>
        <translation>Les exécutions du journal des mises à jour, les plus récentes d&apos;abord</translation>
    </message>
    <message>
        <source>Serial:</source>
        <translation>Numéro de série&#xa0;:</translation>
    </message>
    <message>
        <source>Names the serial number filter</source>
        <translation>Nomme le filtre du numéro de série</translation>
    </message>
    <message>
        <source>Serial number filter</source>
        <translation>Filtre du numéro de série</translation>
    </message>
    <message>
        <source>Lists only the runs of the logger with this serial number; empty: all</source>
        <translation>N&apos;affiche que les exécutions de l&apos;enregistreur portant ce numéro de série&#xa0;; vide&#xa0;: toutes</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port&#xa0;:</translation>
    </message>
    <message>
        <source>Names the port filter</source>
        <translation>Nomme le filtre du port</translation>
    </message>
    <message>
        <source>Port filter</source>
        <translation>Filtre du port</translation>
    </message>
    <message>
        <source>Lists only the runs on this port or converter, also by its short name; empty: all</source>
        <translation>N&apos;affiche que les exécutions sur ce port ou ce convertisseur, aussi par son nom court&#xa0;; vide&#xa0;: toutes</translation>
    </message>
    <message>
        <source>Day (UTC):</source>
        <translation>Jour (UTC)&#xa0;:</translation>
    </message>
    <message>
        <source>Names the day filter</source>
        <translation>Nomme le filtre du jour</translation>
    </message>
    <message>
        <source>Day filter</source>
        <translation>Filtre du jour</translation>
    </message>
    <message>
        <source>Lists only the runs started on this day (UTC); any day: all</source>
        <translation>N&apos;affiche que les exécutions démarrées ce jour-là (UTC)&#xa0;; tous les jours&#xa0;: toutes</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Reads the journal again</source>
        <translation>Relit le journal</translation>
    </message>
    <message>
        <source>Runs</source>
        <translation>Exécutions</translation>
    </message>
    <message>
        <source>One row per run of an update, newest first</source>
        <translation>Une ligne par exécution d&apos;une mise à jour, les plus récentes d&apos;abord</translation>
    </message>
    <message>
        <source>Journal state</source>
        <translation>État du journal</translation>
    </message>
    <message>
        <source>What was read from the journal</source>
        <translation>Ce qui a été lu dans le journal</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Détails</translation>
    </message>
    <message>
        <source>Shows every recorded fact of the selected run</source>
        <translation>Affiche toutes les données enregistrées de l&apos;exécution sélectionnée</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>Exporter en CSV</translation>
    </message>
    <message>
        <source>Writes the listed runs to a CSV file</source>
        <translation>Écrit les exécutions affichées dans un fichier CSV</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Closes the history window</source>
        <translation>Ferme la fenêtre de l&apos;historique</translation>
    </message>
    <message>
        <source>A serial number is at most 4294967295.</source>
        <translation>Un numéro de série ne dépasse pas 4294967295.</translation>
    </message>
    <message>
        <source>Reading the journal...</source>
        <translation>Lecture du journal...</translation>
    </message>
    <message>
        <source>The journal cannot be read: %1 It is busy: press Refresh to try again.</source>
        <translation>Impossible de lire le journal&#xa0;: %1 Il est occupé&#xa0;: cliquez sur Actualiser pour réessayer.</translation>
    </message>
    <message>
        <source>The journal cannot be read: %1</source>
        <translation>Impossible de lire le journal&#xa0;: %1</translation>
    </message>
    <message>
        <source>The journal is empty: no update has been recorded yet.</source>
        <translation>Le journal est vide&#xa0;: aucune mise à jour n&apos;a encore été enregistrée.</translation>
    </message>
    <message>
        <source>There is no journal yet: no update has been recorded on this computer.</source>
        <translation>Il n&apos;y a pas encore de journal&#xa0;: aucune mise à jour n&apos;a été enregistrée sur cet ordinateur.</translation>
    </message>
    <message>
        <source>No run matches the filter.</source>
        <translation>Aucune exécution ne correspond au filtre.</translation>
    </message>
    <message>
        <source>The latest %1 runs, newest first; the filters find older ones.</source>
        <translation>Les %1 dernières exécutions, les plus récentes d&apos;abord&#xa0;; les filtres permettent de trouver les plus anciennes.</translation>
    </message>
    <message>
        <source>1 run.</source>
        <translation>1 exécution.</translation>
    </message>
    <message>
        <source>%1 runs, newest first.</source>
        <translation>%1 exécutions, les plus récentes d&apos;abord.</translation>
    </message>
    <message>
        <source>Run details</source>
        <translation>Détails de l&apos;exécution</translation>
    </message>
    <message>
        <source>Every recorded fact of one run</source>
        <translation>Toutes les données enregistrées d&apos;une exécution</translation>
    </message>
    <message>
        <source>Facts</source>
        <translation>Données</translation>
    </message>
    <message>
        <source>One fact of the run per line: its name and its value</source>
        <translation>Une donnée de l&apos;exécution par ligne&#xa0;: son nom et sa valeur</translation>
    </message>
    <message>
        <source>Closes the run&apos;s details</source>
        <translation>Ferme les détails de l&apos;exécution</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>Fichiers CSV (*.csv);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written: %2</source>
        <translation>Impossible d&apos;écrire le fichier «&#xa0;%1&#xa0;»&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>TfrmInfo</name>
    <message>
        <source>Kelvo Firmware Update %1
Third-party software: see THIRD-PARTY-NOTICES.txt in
%2</source>
        <translation>Mise à jour du firmware Kelvo %1
Logiciels tiers&#xa0;: voir THIRD-PARTY-NOTICES.txt dans
%2</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Vue d&apos;ensemble</translation>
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
        <translation>Version du fichier</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Workshop</source>
        <translation>Atelier</translation>
    </message>
    <message>
        <source>Station...</source>
        <translation>Station...</translation>
    </message>
    <message>
        <source>History...</source>
        <translation>Historique...</translation>
    </message>
    <message>
        <source>Comport:</source>
        <translation>Port série&#xa0;:</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Read info only</source>
        <translation>Lire les infos uniquement</translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation>Numéro de série&#xa0;:</translation>
    </message>
    <message>
        <source>from the label</source>
        <translation>de l&apos;étiquette</translation>
    </message>
    <message>
        <source>For a logger found in its bootloader, which does not tell its serial number: the number on its label. Empty: none.</source>
        <translation>Pour un enregistreur trouvé dans son bootloader, qui n&apos;indique pas son numéro de série&#xa0;: le numéro inscrit sur son étiquette. Vide&#xa0;: aucun.</translation>
    </message>
    <message>
        <source>Firmware files (*.kfw)</source>
        <translation>Fichiers firmware (*.kfw)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>The serial number &quot;%1&quot; is not one from a logger&apos;s label (a number from 1 to 4294967295): nothing was started.</source>
        <translation>Le numéro de série «&#xa0;%1&#xa0;» ne provient pas de l&apos;étiquette d&apos;un enregistreur (un nombre de 1 à 4294967295)&#xa0;: rien n&apos;a été démarré.</translation>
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
        <translation>Rapport</translation>
    </message>
</context>
<context>
    <name>TfrmStation</name>
    <message>
        <source>Do you really cancel all running updates ?<byte value="xd"/>
A logger cancelled while it is programmed waits in its bootloader until it is updated again.</source>
        <translation>Voulez-vous vraiment annuler toutes les mises à jour en cours&#xa0;?<byte value="xd"/>
Un enregistreur annulé pendant sa programmation attend dans son bootloader jusqu&apos;à ce qu&apos;il soit mis à jour à nouveau.</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>reste %1</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1&#xa0;%</translation>
    </message>
    <message>
        <source>settling</source>
        <translation>stabilisation</translation>
    </message>
    <message>
        <source>programming</source>
        <translation>programmation</translation>
    </message>
    <message>
        <source>identifying</source>
        <translation>identification</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Serial %1</source>
        <translation>Numéro de série %1</translation>
    </message>
    <message>
        <source>done</source>
        <translation>terminé</translation>
    </message>
    <message>
        <source>done %1</source>
        <translation>terminé %1</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>annulé</translation>
    </message>
    <message>
        <source>failed (%1)</source>
        <translation>échec (%1)</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>en attente</translation>
    </message>
    <message>
        <source>not started: the station stops</source>
        <translation>non démarré&#xa0;: la station s&apos;arrête</translation>
    </message>
    <message>
        <source>waiting for its turn</source>
        <translation>en attente de son tour</translation>
    </message>
    <message>
        <source>here at start: plug it in again to update it</source>
        <translation>présent au démarrage&#xa0;: rebranchez-le pour le mettre à jour</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>échec</translation>
    </message>
    <message>
        <source>%1 - Station</source>
        <translation>%1 - Station</translation>
    </message>
    <message>
        <source>&amp;Only loggers plugged in from now on</source>
        <translation>&amp;Uniquement les enregistreurs branchés à partir de maintenant</translation>
    </message>
    <message>
        <source>Loggers present when the station starts are updated only once they have been unplugged and plugged in again.</source>
        <translation>Les enregistreurs présents au démarrage de la station ne sont mis à jour qu&apos;après avoir été débranchés puis rebranchés.</translation>
    </message>
    <message>
        <source>At &amp;most at once:</source>
        <translation>Au &amp;maximum en même temps&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Démarrer</translation>
    </message>
    <message>
        <source>Stop s&amp;tarting</source>
        <translation>&amp;Ne plus démarrer</translation>
    </message>
    <message>
        <source>No new update starts; the running ones finish.</source>
        <translation>Aucune nouvelle mise à jour ne démarre&#xa0;; celles en cours se terminent.</translation>
    </message>
    <message>
        <source>Cancel &amp;all</source>
        <translation>&amp;Tout annuler</translation>
    </message>
    <message>
        <source>Cancels the running updates.</source>
        <translation>Annule les mises à jour en cours.</translation>
    </message>
    <message>
        <source>Not started</source>
        <translation>Non démarrée</translation>
    </message>
    <message>
        <source>Workshop station</source>
        <translation>Station d&apos;atelier</translation>
    </message>
    <message>
        <source>Updates every logger plugged in, a tile per port</source>
        <translation>Met à jour chaque enregistreur branché, une vignette par port</translation>
    </message>
    <message>
        <source>Only loggers plugged in from now on</source>
        <translation>Uniquement les enregistreurs branchés à partir de maintenant</translation>
    </message>
    <message>
        <source>Leaves the loggers present at the start alone until they are plugged in again</source>
        <translation>Laisse de côté les enregistreurs présents au démarrage jusqu&apos;à ce qu&apos;ils soient rebranchés</translation>
    </message>
    <message>
        <source>At most at once</source>
        <translation>Au maximum en même temps</translation>
    </message>
    <message>
        <source>How many updates run at the same time</source>
        <translation>Nombre de mises à jour exécutées en même temps</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>Starts the station after its question</source>
        <translation>Démarre la station après avoir posé sa question</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Compteur</translation>
    </message>
    <message>
        <source>Updates done, failed, in progress and waiting</source>
        <translation>Mises à jour terminées, en échec, en cours et en attente</translation>
    </message>
    <message>
        <source>Stop starting</source>
        <translation>Ne plus démarrer</translation>
    </message>
    <message>
        <source>Cancel all</source>
        <translation>Tout annuler</translation>
    </message>
    <message>
        <source>At most at once:</source>
        <translation>Au maximum en même temps&#xa0;:</translation>
    </message>
    <message>
        <source>Names the box beside it</source>
        <translation>Nomme le champ voisin</translation>
    </message>
    <message>
        <source>Ports</source>
        <translation>Ports</translation>
    </message>
    <message>
        <source>A tile per port with its logger&apos;s update</source>
        <translation>Une vignette par port avec la mise à jour de son enregistreur</translation>
    </message>
    <message>
        <source>The visible part of the tiles</source>
        <translation>La partie visible des vignettes</translation>
    </message>
    <message>
        <source>Tiles</source>
        <translation>Vignettes</translation>
    </message>
    <message>
        <source>The ports the station has seen</source>
        <translation>Les ports que la station a vus</translation>
    </message>
    <message>
        <source>The station cannot start: %1</source>
        <translation>La station ne peut pas démarrer&#xa0;: %1</translation>
    </message>
    <message>
        <source>Watching the ports</source>
        <translation>Surveillance des ports</translation>
    </message>
    <message>
        <source>%1 done, %2 failed, %3 in progress, %4 waiting</source>
        <translation>Terminées&#xa0;: %1, en échec&#xa0;: %2, en cours&#xa0;: %3, en attente&#xa0;: %4</translation>
    </message>
    <message>
        <source>; the station has stopped</source>
        <translation>&#xa0;; la station s&apos;est arrêtée</translation>
    </message>
    <message>
        <source>; cancelling</source>
        <translation>&#xa0;; annulation en cours</translation>
    </message>
    <message>
        <source>; stopping: no new update starts</source>
        <translation>&#xa0;; arrêt&#xa0;: aucune nouvelle mise à jour ne démarre</translation>
    </message>
    <message>
        <source>Slot label</source>
        <translation>Nom de l&apos;emplacement</translation>
    </message>
    <message>
        <source>The label of the slot at %1 (empty: the port&apos;s name):</source>
        <translation>Nom de l&apos;emplacement sur %1 (vide&#xa0;: le nom du port)&#xa0;:</translation>
    </message>
    <message>
        <source>The slot label could not be saved in %1: it holds until the program ends.</source>
        <translation>Le nom de l&apos;emplacement n&apos;a pas pu être enregistré dans %1&#xa0;: il reste valable jusqu&apos;à la fermeture du programme.</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Arrêtée</translation>
    </message>
</context>
</TS>
