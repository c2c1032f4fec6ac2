<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AboutBox</name>
    <message>
        <source>Dravel %1
A chat client for the classic Battle.net chat service.

Copyright 2026 the Quorvane developers.
Dravel is free software under the GNU General Public License, version 3 or later; its connection library is under the GNU Lesser General Public License, version 3 or later. There is no warranty.

Built with Qt %2, running on Qt %3.</source>
        <translation>Dravel %1
Ein Chatprogramm für den klassischen Battle.net-Chatdienst.

Copyright 2026 die Quorvane-Entwickler.
Dravel ist freie Software unter der GNU General Public License, Version 3 oder später; seine Verbindungsbibliothek steht unter der GNU Lesser General Public License, Version 3 oder später. Es gibt keine Gewährleistung.

Erstellt mit Qt %2, läuft mit Qt %3.</translation>
    </message>
    <message>
        <source>About Dravel</source>
        <translation>Über Dravel</translation>
    </message>
</context>
<context>
    <name>ChatLog</name>
    <message>
        <source>Chat log not written: %1: %2. This bot&apos;s chat is not logged until tomorrow or until its settings are saved again.</source>
        <translation>Chatprotokoll nicht geschrieben: %1: %2. Der Chat dieses Bots wird bis morgen oder bis zum nächsten Speichern seiner Einstellungen nicht protokolliert.</translation>
    </message>
    <message>
        <source>the folder cannot be made</source>
        <translation>der Ordner kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>EventPresenter</name>
    <message>
        <source>Joined Silent Channel: %1</source>
        <translation>Stillem Kanal beigetreten: %1</translation>
    </message>
    <message>
        <source>Joined Moderated Channel: %1</source>
        <translation>Moderiertem Kanal beigetreten: %1</translation>
    </message>
    <message>
        <source>Joined Product Specific Channel: %1</source>
        <translation>Produktkanal beigetreten: %1</translation>
    </message>
    <message>
        <source>Joined Public Channel: %1</source>
        <translation>Öffentlichem Kanal beigetreten: %1</translation>
    </message>
    <message>
        <source>Joined Private Channel: %1</source>
        <translation>Privatem Kanal beigetreten: %1</translation>
    </message>
    <message>
        <source>%1 is in the channel using %2</source>
        <translation>%1 ist im Kanal mit %2</translation>
    </message>
    <message>
        <source>%1 has joined the channel using %2</source>
        <translation>%1 hat den Kanal betreten mit %2</translation>
    </message>
    <message>
        <source>%1 has left the channel.</source>
        <translation>%1 hat den Kanal verlassen.</translation>
    </message>
    <message>
        <source>From: %1: </source>
        <translation>Von: %1: </translation>
    </message>
    <message>
        <source>To: %1: </source>
        <translation>An: %1: </translation>
    </message>
    <message>
        <source>Establishing connection to Battle.Net Logon Server...</source>
        <translation>Verbindung zum Battle.Net-Logon-Server wird aufgebaut...</translation>
    </message>
    <message>
        <source>Successfully connected to Battle.Net Logon Server!</source>
        <translation>Mit dem Battle.Net-Logon-Server verbunden!</translation>
    </message>
    <message>
        <source>Disconnected from Battle.Net Logon Server.</source>
        <translation>Verbindung zum Battle.Net-Logon-Server getrennt.</translation>
    </message>
    <message>
        <source>BNLS Error #%1:%2</source>
        <translation>BNLS-Fehler #%1:%2</translation>
    </message>
    <message>
        <source>BNLS Authorization passed successfully!</source>
        <translation>BNLS-Autorisierung erfolgreich!</translation>
    </message>
    <message>
        <source>BNLS Authorization failed!</source>
        <translation>BNLS-Autorisierung fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Establishing connection to %1...</source>
        <translation>Verbindung zu %1 wird aufgebaut...</translation>
    </message>
    <message>
        <source>Successfully connected to Battle.Net!</source>
        <translation>Mit Battle.Net verbunden!</translation>
    </message>
    <message>
        <source>Password changed successfully!</source>
        <translation>Passwort erfolgreich geändert!</translation>
    </message>
    <message>
        <source>Password change failed.</source>
        <translation>Passwortänderung fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Attempt to log on failed, account doesn&apos;t exist!</source>
        <translation>Anmeldung fehlgeschlagen, das Konto existiert nicht!</translation>
    </message>
    <message>
        <source>Attempt to log on failed, bad password!</source>
        <translation>Anmeldung fehlgeschlagen, falsches Passwort!</translation>
    </message>
    <message>
        <source>Logged on successfully!</source>
        <translation>Erfolgreich angemeldet!</translation>
    </message>
    <message>
        <source>Attempting to create account...</source>
        <translation>Konto wird angelegt...</translation>
    </message>
    <message>
        <source>Account created successfully!</source>
        <translation>Konto erfolgreich angelegt!</translation>
    </message>
    <message>
        <source>Version check and CD-Key check passed.</source>
        <translation>Versions- und CD-Key-Prüfung bestanden.</translation>
    </message>
    <message>
        <source>Version check failed -- bad version.</source>
        <translation>Versionsprüfung fehlgeschlagen -- falsche Version.</translation>
    </message>
    <message>
        <source>CD-Key check failed -- invalid key.</source>
        <translation>CD-Key-Prüfung fehlgeschlagen -- ungültiger Key.</translation>
    </message>
    <message>
        <source>Version check failed -- updated hashes needed.</source>
        <translation>Versionsprüfung fehlgeschlagen -- neue Hashes nötig.</translation>
    </message>
    <message>
        <source>CD-Key check failed -- key is for a different product.</source>
        <translation>CD-Key-Prüfung fehlgeschlagen -- der Key gehört zu einem anderen Produkt.</translation>
    </message>
    <message>
        <source>CD-Key check failed -- key is banned from Battle.Net.</source>
        <translation>CD-Key-Prüfung fehlgeschlagen -- der Key ist im Battle.Net gesperrt.</translation>
    </message>
    <message>
        <source>CD-Key check failed -- key is already in use.</source>
        <translation>CD-Key-Prüfung fehlgeschlagen -- der Key wird schon benutzt.</translation>
    </message>
    <message>
        <source>Not reconnecting: click Connect to try again.</source>
        <translation>Keine neue Verbindung: Klicken Sie auf Verbinden, um es erneut zu versuchen.</translation>
    </message>
    <message>
        <source>Disconnected from %1.</source>
        <translation>Verbindung zu %1 getrennt.</translation>
    </message>
    <message>
        <source>Battle.Net Error #%1:%2</source>
        <translation>Battle.Net-Fehler #%1:%2</translation>
    </message>
    <message>
        <source>Not sent, the send queue has no room (%1 lines waiting): %2</source>
        <translation>Nicht gesendet, die Sendewarteschlange ist voll (%1 Zeilen warten): %2</translation>
    </message>
    <message>
        <source>Reconnecting in %1 seconds (try %2)...</source>
        <translation>Neue Verbindung in %1 Sekunden (Versuch %2)...</translation>
    </message>
    <message>
        <source>Waiting %1 s for the server&apos;s logon spacing...</source>
        <translation>Warte %1 s auf den Anmeldeabstand des Servers...</translation>
    </message>
    <message>
        <source>Not reconnecting: %1</source>
        <translation>Keine neue Verbindung: %1</translation>
    </message>
</context>
<context>
    <name>LocalCommands</name>
    <message>
        <source>Could not resolve %1</source>
        <translation>%1 konnte nicht aufgelöst werden</translation>
    </message>
    <message>
        <source>Resolved %1 to %2</source>
        <translation>%1 aufgelöst zu %2</translation>
    </message>
    <message>
        <source>Unable to resolve %1</source>
        <translation>%1 ist nicht auflösbar</translation>
    </message>
    <message>
        <source>%1 is dead or unresponsive.</source>
        <translation>%1 ist nicht erreichbar oder antwortet nicht.</translation>
    </message>
    <message>
        <source>%1 returned a ping time of: %2 ms.</source>
        <translation>%1 antwortete mit einer Ping-Zeit von: %2 ms.</translation>
    </message>
</context>
<context>
    <name>SocketsLibrary</name>
    <message>
        <source>Windows Sockets for 32 bit Windows environments is not successfully responding.</source>
        <translation>Windows Sockets für 32-Bit-Windows-Umgebungen antwortet nicht.</translation>
    </message>
    <message>
        <source>Windows Sockets Version %1.%2 is not supported by Windows Sockets for 32 bit Windows environments.</source>
        <translation>Windows Sockets Version %1.%2 wird von Windows Sockets für 32-Bit-Windows-Umgebungen nicht unterstützt.</translation>
    </message>
    <message>
        <source>This application requires a minimum of 1 supported sockets.</source>
        <translation>Dieses Programm braucht mindestens 1 unterstützten Socket.</translation>
    </message>
    <message>
        <source>Windows Sockets error %1 occurred in Cleanup.</source>
        <translation>Windows-Sockets-Fehler %1 beim Aufräumen.</translation>
    </message>
</context>
<context>
    <name>UserListEntry</name>
    <message>
        <source>Starcraft</source>
        <translation>Starcraft</translation>
    </message>
    <message>
        <source>Starcraft Brood War</source>
        <translation>Starcraft Brood War</translation>
    </message>
    <message>
        <source>Starcraft Shareware</source>
        <translation>Starcraft Shareware</translation>
    </message>
    <message>
        <source>Japanese Starcraft</source>
        <translation>Japanisches Starcraft</translation>
    </message>
    <message>
        <source>Warcraft II</source>
        <translation>Warcraft II</translation>
    </message>
    <message>
        <source>Warcraft III</source>
        <translation>Warcraft III</translation>
    </message>
    <message>
        <source>Warcraft III The Frozen Throne</source>
        <translation>Warcraft III The Frozen Throne</translation>
    </message>
    <message>
        <source>Diablo II</source>
        <translation>Diablo II</translation>
    </message>
    <message>
        <source>Diablo II Lord of Destruction</source>
        <translation>Diablo II Lord of Destruction</translation>
    </message>
    <message>
        <source>Diablo</source>
        <translation>Diablo</translation>
    </message>
    <message>
        <source>Diablo Shareware</source>
        <translation>Diablo Shareware</translation>
    </message>
    <message>
        <source>a chat program</source>
        <translation>ein Chatprogramm</translation>
    </message>
    <message>
        <source>an unknown product</source>
        <translation>ein unbekanntes Produkt</translation>
    </message>
    <message>
        <source>Blizzard representative</source>
        <translation>Blizzard-Vertreter</translation>
    </message>
    <message>
        <source>operator</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>speaker</source>
        <translation>Sprecher</translation>
    </message>
    <message>
        <source>server administrator</source>
        <translation>Serveradministrator</translation>
    </message>
    <message>
        <source>no UDP</source>
        <translation>kein UDP</translation>
    </message>
    <message>
        <source>squelched</source>
        <translation>ignoriert</translation>
    </message>
    <message>
        <source>special guest</source>
        <translation>besonderer Gast</translation>
    </message>
    <message>
        <source>ping %1 ms</source>
        <translation>Ping %1 ms</translation>
    </message>
</context>
<context>
    <name>dravel::BansModel</name>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Banned by</source>
        <translation>Gebannt von</translation>
    </message>
    <message>
        <source>Banned at</source>
        <translation>Gebannt am</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
</context>
<context>
    <name>dravel::BotKeepers</name>
    <message>
        <source>Keeper off: %1. This bot runs without its keeper until its next Connect.</source>
        <translation>Hüter aus: %1. Dieser Bot läuft bis zum nächsten Verbinden ohne seinen Hüter.</translation>
    </message>
    <message>
        <source>on sight</source>
        <translation>beim Betreten</translation>
    </message>
    <message>
        <source>you</source>
        <translation>Sie</translation>
    </message>
    <message>
        <source>Keeper: %1</source>
        <translation>Hüter: %1</translation>
    </message>
    <message>
        <source>Keeper (%1): %2</source>
        <translation>Hüter (%1): %2</translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <translation>%1 - %2</translation>
    </message>
    <message>
        <source>Keeper: not saved to Config.ini: %1</source>
        <translation>Hüter: nicht in Config.ini gespeichert: %1</translation>
    </message>
    <message>
        <source>Keeper: %1 commands typed meanwhile were not carried out.</source>
        <translation>Hüter: %1 in der Zwischenzeit getippte Befehle wurden nicht ausgeführt.</translation>
    </message>
    <message>
        <source>Keeper: still reading the users database; commands wait for it.</source>
        <translation>Hüter: liest noch die Benutzerdatenbank; Befehle warten darauf.</translation>
    </message>
</context>
<context>
    <name>dravel::BotScripts</name>
    <message>
        <source>%1 loaded</source>
        <translation>%1 geladen</translation>
    </message>
    <message>
        <source>%1 of %2 loaded</source>
        <translation>%1 von %2 geladen</translation>
    </message>
    <message>
        <source>Scripts: %1.</source>
        <translation>Skripte: %1.</translation>
    </message>
    <message>
        <source>Scripts reloaded: %1.</source>
        <translation>Skripte neu geladen: %1.</translation>
    </message>
    <message>
        <source>none yet; put *.js files in %1 and click Reload Scripts</source>
        <translation>noch keine; legen Sie *.js-Dateien in %1 ab und klicken Sie auf Skripte neu laden</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>%1 from %2</source>
        <translation>%1 aus %2</translation>
    </message>
</context>
<context>
    <name>dravel::ClanModel</name>
    <message>
        <source>Initiate</source>
        <translation>Anwärter</translation>
    </message>
    <message>
        <source>Peon</source>
        <translation>Peon</translation>
    </message>
    <message>
        <source>Grunt</source>
        <translation>Grunzer</translation>
    </message>
    <message>
        <source>Shaman</source>
        <translation>Schamane</translation>
    </message>
    <message>
        <source>Chieftain</source>
        <translation>Häuptling</translation>
    </message>
    <message>
        <source>rank %1</source>
        <translation>Rang %1</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>offline</translation>
    </message>
    <message>
        <source>online</source>
        <translation>online</translation>
    </message>
    <message>
        <source>online (%1)</source>
        <translation>online (%1)</translation>
    </message>
    <message>
        <source>%1 - %2, %3</source>
        <translation>%1 - %2, %3</translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation>%1, %2, %3</translation>
    </message>
</context>
<context>
    <name>dravel::FriendsModel</name>
    <message>
        <source>offline</source>
        <translation>offline</translation>
    </message>
    <message>
        <source>not in chat</source>
        <translation>nicht im Chat</translation>
    </message>
    <message>
        <source>in chat</source>
        <translation>im Chat</translation>
    </message>
    <message>
        <source>in a public game</source>
        <translation>in einem öffentlichen Spiel</translation>
    </message>
    <message>
        <source>in a private game</source>
        <translation>in einem privaten Spiel</translation>
    </message>
    <message>
        <source>in a private game, mutual</source>
        <translation>in einem privaten Spiel, gegenseitig</translation>
    </message>
    <message>
        <source>%1 - %2%3</source>
        <translation>%1 - %2%3</translation>
    </message>
</context>
<context>
    <name>dravel::HistoryModel</name>
    <message>
        <source>When</source>
        <translation>Wann</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>By</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>Whom</source>
        <translation>Wen</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>Bot</source>
        <translation>Bot</translation>
    </message>
</context>
<context>
    <name>dravel::Mainfrm</name>
    <message>
        <source>no account</source>
        <translation>kein Konto</translation>
    </message>
    <message>
        <source>in %1</source>
        <translation>in %1</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>offline</translation>
    </message>
    <message>
        <source>%1  %2, %3</source>
        <translation>%1  %2, %3</translation>
    </message>
    <message>
        <source>Remove Bot %1...</source>
        <translation>Bot %1 entfernen...</translation>
    </message>
    <message>
        <source>Remove Bot...</source>
        <translation>Bot entfernen...</translation>
    </message>
    <message>
        <source>Bot 1 is always there and cannot be removed; empty its settings in Options instead.</source>
        <translation>Bot 1 ist immer da und kann nicht entfernt werden; leeren Sie stattdessen seine Einstellungen unter Optionen.</translation>
    </message>
    <message>
        <source>Remove Bot</source>
        <translation>Bot entfernen</translation>
    </message>
    <message>
        <source>Remove bot %1 (%2)? It is disconnected and its section of %3 is deleted, its password in the desktop keyring too; its chat logs stay. The other bots keep their numbers.</source>
        <translation>Bot %1 (%2) entfernen? Er wird getrennt und sein Abschnitt in %3 gelöscht, ebenso sein Passwort im Schlüsselbund des Desktops; seine Chatprotokolle bleiben. Die anderen Bots behalten ihre Nummern.</translation>
    </message>
    <message>
        <source>Bot %1 was not removed: %2 could not be written (%3).</source>
        <translation>Bot %1 wurde nicht entfernt: %2 konnte nicht geschrieben werden (%3).</translation>
    </message>
    <message>
        <source>Removed bot %1; the other bots keep their numbers.</source>
        <translation>Bot %1 entfernt; die anderen Bots behalten ihre Nummern.</translation>
    </message>
    <message>
        <source>The chat logs are in %1 (no program here opens folders).</source>
        <translation>Die Chatprotokolle liegen in %1 (hier öffnet kein Programm Ordner).</translation>
    </message>
    <message>
        <source>Open Chat Logs Folder</source>
        <translation>Ordner der Chatprotokolle öffnen</translation>
    </message>
    <message>
        <source>Change &amp;Bot</source>
        <translation>&amp;Bot wechseln</translation>
    </message>
    <message>
        <source>Change Bot</source>
        <translation>Bot wechseln</translation>
    </message>
    <message>
        <source>Change Bot, a bot is wanted</source>
        <translation>Bot wechseln, ein Bot wird gerufen</translation>
    </message>
    <message>
        <source>Change Bot, unread chat</source>
        <translation>Bot wechseln, ungelesener Chat</translation>
    </message>
    <message>
        <source>Bot %1</source>
        <translation>Bot %1</translation>
    </message>
    <message>
        <source>%1 in %2 - Dravel</source>
        <translation>%1 in %2 - Dravel</translation>
    </message>
    <message>
        <source>%1 - Dravel</source>
        <translation>%1 - Dravel</translation>
    </message>
    <message>
        <source>This bot has no server or account yet. Click Options to set it up, or start Dravel with ./run --demo to look around first.</source>
        <translation>Dieser Bot hat noch keinen Server und kein Konto. Klicken Sie auf Optionen, um ihn einzurichten, oder starten Sie Dravel mit ./run --demo, um sich erst umzusehen.</translation>
    </message>
    <message>
        <source>Click Connect to log on.</source>
        <translation>Klicken Sie auf Verbinden, um sich anzumelden.</translation>
    </message>
    <message>
        <source>Loaded bots 1 to %1 from Config.ini.</source>
        <translation>Bots 1 bis %1 aus Config.ini geladen.</translation>
    </message>
    <message>
        <source>The captions the window is too narrow to show</source>
        <translation>Die Schaltflächen, für die das Fenster zu schmal ist</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Mehr</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Getrennt</translation>
    </message>
    <message>
        <source>&amp;Users</source>
        <translation>Ben&amp;utzer</translation>
    </message>
    <message>
        <source>Opens the users database of the channel keepers</source>
        <translation>Öffnet die Benutzerdatenbank der Kanalhüter</translation>
    </message>
    <message>
        <source>Users database: %1 not added: %2</source>
        <translation>Benutzerdatenbank: %1 nicht eingetragen: %2</translation>
    </message>
    <message>
        <source>Add to Safelist</source>
        <translation>Zur Safelist hinzufügen</translation>
    </message>
    <message>
        <source>%1 is on the shitlist. On both lists the safelist wins: the keeper no longer removes them. Add %1 to the safelist?</source>
        <translation>%1 steht auf der Shitlist. Auf beiden Listen gewinnt die Safelist: der Hüter entfernt %1 nicht mehr. %1 zur Safelist hinzufügen?</translation>
    </message>
    <message>
        <source>Users database: %1 added to the %2.</source>
        <translation>Benutzerdatenbank: %1 zur %2 hinzugefügt.</translation>
    </message>
    <message>
        <source>shitlist</source>
        <translation>Shitlist</translation>
    </message>
    <message>
        <source>safelist</source>
        <translation>Safelist</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>The viewed bot&apos;s chat, the newest line last</source>
        <translation>Der Chat des gezeigten Bots, die neueste Zeile zuletzt</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>The viewed bot&apos;s channel and how many users are in it</source>
        <translation>Der Kanal des gezeigten Bots und wie viele Benutzer darin sind</translation>
    </message>
    <message>
        <source>Users in the channel</source>
        <translation>Benutzer im Kanal</translation>
    </message>
    <message>
        <source>Operators first; the context menu acts on a user</source>
        <translation>Operatoren zuerst; das Kontextmenü wirkt auf einen Benutzer</translation>
    </message>
    <message>
        <source>Chat input</source>
        <translation>Chateingabe</translation>
    </message>
    <message>
        <source>Enter sends the line; Tab completes a user&apos;s name</source>
        <translation>Eingabe sendet die Zeile; Tab ergänzt einen Benutzernamen</translation>
    </message>
    <message>
        <source>The desktop keyring did not take bot %1&apos;s password (%2); it stays in %3.</source>
        <translation>Der Schlüsselbund des Desktops hat das Passwort von Bot %1 nicht angenommen (%2); es bleibt in %3.</translation>
    </message>
    <message>
        <source>it holds no password for this bot</source>
        <translation>er enthält kein Passwort für diesen Bot</translation>
    </message>
    <message>
        <source>Could not read bot %1&apos;s password from the desktop keyring (%2); not connected. Type it in Options.</source>
        <translation>Das Passwort von Bot %1 konnte nicht aus dem Schlüsselbund des Desktops gelesen werden (%2); nicht verbunden. Geben Sie es unter Optionen ein.</translation>
    </message>
    <message>
        <source>Bot %1&apos;s password is in the desktop keyring, but %2 could not be written (%3): it is still there too.</source>
        <translation>Das Passwort von Bot %1 liegt im Schlüsselbund des Desktops, aber %2 konnte nicht geschrieben werden (%3): es steht auch noch dort.</translation>
    </message>
    <message>
        <source>Bot %1&apos;s password is kept in the desktop keyring.</source>
        <translation>Das Passwort von Bot %1 liegt im Schlüsselbund des Desktops.</translation>
    </message>
    <message>
        <source>Could not write bot %1&apos;s password to %2 (%3); it stays in the desktop keyring.</source>
        <translation>Das Passwort von Bot %1 konnte nicht in %2 geschrieben werden (%3); es bleibt im Schlüsselbund des Desktops.</translation>
    </message>
    <message>
        <source>Bot %1&apos;s password is back in %2.</source>
        <translation>Das Passwort von Bot %1 steht wieder in %2.</translation>
    </message>
    <message>
        <source>Could not read bot %1&apos;s password from the desktop keyring (%2); it stays there.</source>
        <translation>Das Passwort von Bot %1 konnte nicht aus dem Schlüsselbund des Desktops gelesen werden (%2); es bleibt dort.</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>Connects the viewed bot to its server</source>
        <translation>Verbindet den gezeigten Bot mit seinem Server</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Trennen</translation>
    </message>
    <message>
        <source>Disconnects the viewed bot</source>
        <translation>Trennt den gezeigten Bot</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>Opens the viewed bot&apos;s settings</source>
        <translation>Öffnet die Einstellungen des gezeigten Bots</translation>
    </message>
    <message>
        <source>&amp;New Bot</source>
        <translation>&amp;Neuer Bot</translation>
    </message>
    <message>
        <source>Adds a bot</source>
        <translation>Fügt einen Bot hinzu</translation>
    </message>
    <message>
        <source>Opens the menu of bots, to pick the one to view</source>
        <translation>Öffnet das Menü der Bots, um den gezeigten zu wählen</translation>
    </message>
    <message>
        <source>Type here and press Enter to chat.  /ping HOST, /dns NAME, /profile NAME run here; other / commands go to the server.</source>
        <translation>Hier tippen und Eingabe drücken, um zu chatten.  /ping HOST, /dns NAME, /profile NAME laufen hier; andere /-Befehle gehen an den Server.</translation>
    </message>
    <message>
        <source>This bot connects to a Diablo II realm but names no realm character: enter one in Options under &quot;Realm Char&quot;, or untick &quot;Connect to realms&quot;. Not connecting.</source>
        <translation>Dieser Bot verbindet sich mit einem Diablo-II-Realm, nennt aber keinen Realm-Charakter: tragen Sie unter Optionen bei „Realm-Charakter“ einen ein oder schalten Sie „Mit Realms verbinden“ ab. Keine Verbindung.</translation>
    </message>
    <message>
        <source>Disconnected bot %1</source>
        <translation>Bot %1 getrennt</translation>
    </message>
    <message>
        <source>Loaded a new bot: bot %1. Its settings are in Options.</source>
        <translation>Neuer Bot geladen: Bot %1. Seine Einstellungen stehen unter Optionen.</translation>
    </message>
    <message>
        <source>Now viewing bot %1</source>
        <translation>Jetzt wird Bot %1 gezeigt</translation>
    </message>
    <message>
        <source>Bot %1 has no home channel from its next Connect on.</source>
        <translation>Bot %1 hat ab dem nächsten Verbinden keinen Heimatkanal.</translation>
    </message>
    <message>
        <source>Bot %1&apos;s home channel is now %2: it is joined at the next Connect. Type /join %2 to go there now.</source>
        <translation>Der Heimatkanal von Bot %1 ist jetzt %2: er wird beim nächsten Verbinden betreten. Tippen Sie /join %2, um jetzt dorthin zu gehen.</translation>
    </message>
    <message>
        <source>&amp;Reload Scripts</source>
        <translation>&amp;Skripte neu laden</translation>
    </message>
    <message>
        <source>Loads the scripts folder afresh; no bot is disconnected</source>
        <translation>Lädt den Skriptordner neu; kein Bot wird getrennt</translation>
    </message>
    <message>
        <source>Loads the scripts folder afresh; no bot is disconnected.</source>
        <translation>Lädt den Skriptordner neu; kein Bot wird getrennt.</translation>
    </message>
    <message>
        <source>Bot %1: </source>
        <translation>Bot %1: </translation>
    </message>
    <message>
        <source>Reconnecting: the session online now ends and a new logon begins.</source>
        <translation>Neue Verbindung: die laufende Sitzung endet und eine neue Anmeldung beginnt.</translation>
    </message>
    <message>
        <source>(%1 waiting)</source>
        <translation>(%1 warten)</translation>
    </message>
    <message>
        <source>The users database&apos;s password is kept in the desktop keyring.</source>
        <translation>Das Passwort der Benutzerdatenbank liegt im Schlüsselbund des Desktops.</translation>
    </message>
    <message>
        <source>The desktop keyring did not take the users database&apos;s password (%1): it is used until Dravel ends; keep it in ~/.pgpass instead.</source>
        <translation>Der Schlüsselbund des Desktops hat das Passwort der Benutzerdatenbank nicht angenommen (%1): es gilt, bis Dravel endet; legen Sie es stattdessen in ~/.pgpass ab.</translation>
    </message>
</context>
<context>
    <name>dravel::RuleEditor</name>
    <message>
        <source>Also users without UDP, or whose ping is unknown</source>
        <translation>Auch Benutzer ohne UDP oder mit unbekanntem Ping</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Add Rule</source>
        <translation>Regel hinzufügen</translation>
    </message>
    <message>
        <source>Edit Rule</source>
        <translation>Regel bearbeiten</translation>
    </message>
    <message>
        <source>Kind of rule</source>
        <translation>Art der Regel</translation>
    </message>
    <message>
        <source>Also users without UDP</source>
        <translation>Auch Benutzer ohne UDP</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Within seconds</source>
        <translation>Innerhalb von Sekunden</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Which</source>
        <translation>Welche</translation>
    </message>
    <message>
        <source>Limit</source>
        <translation>Grenze</translation>
    </message>
    <message>
        <source>given with the removal</source>
        <translation>wird beim Entfernen genannt</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Kind:</source>
        <translation>Art:</translation>
    </message>
    <message>
        <source>Value:</source>
        <translation>Wert:</translation>
    </message>
    <message>
        <source>Which:</source>
        <translation>Welche:</translation>
    </message>
    <message>
        <source>Limit:</source>
        <translation>Grenze:</translation>
    </message>
    <message>
        <source>Within:</source>
        <translation>Innerhalb:</translation>
    </message>
    <message>
        <source>Reason:</source>
        <translation>Grund:</translation>
    </message>
    <message>
        <source>Products:</source>
        <translation>Produkte:</translation>
    </message>
    <message>
        <source>Lines said</source>
        <translation>Gesagte Zeilen</translation>
    </message>
    <message>
        <source>Joins</source>
        <translation>Beitritte</translation>
    </message>
    <message>
        <source>Counts:</source>
        <translation>Zählt:</translation>
    </message>
    <message>
        <source>Removes whoever says or emotes text matching the pattern (* and ?, any letter case).</source>
        <translation>Entfernt, wer Text sagt oder als Emote sendet, der auf das Muster passt (* und ?, Groß- und Kleinschreibung egal).</translation>
    </message>
    <message>
        <source>Pattern:</source>
        <translation>Muster:</translation>
    </message>
    <message>
        <source>Removes users of the product, by its code as the server gives it (W2BN, D2DV, ...).</source>
        <translation>Entfernt Benutzer des Produkts, angegeben mit seinem Code, wie der Server ihn meldet (W2BN, D2DV, ...).</translation>
    </message>
    <message>
        <source>Product code:</source>
        <translation>Produktcode:</translation>
    </message>
    <message>
        <source>Removes users of those products below the least level.</source>
        <translation>Entfernt Benutzer dieser Produkte unterhalb der Mindeststufe.</translation>
    </message>
    <message>
        <source>Removes users whose ping is higher than the limit.</source>
        <translation>Entfernt Benutzer, deren Ping über der Grenze liegt.</translation>
    </message>
    <message>
        <source>Removes users who stay silent longer than the limit.</source>
        <translation>Entfernt Benutzer, die länger als die Grenze schweigen.</translation>
    </message>
    <message>
        <source>Removes users who say too many lines, or join too often, too fast.</source>
        <translation>Entfernt Benutzer, die zu schnell zu viele Zeilen sagen oder zu oft beitreten.</translation>
    </message>
    <message>
        <source>While this rule exists, whoever removes a ranked or safelisted user is removed.</source>
        <translation>Solange diese Regel besteht, wird entfernt, wer einen Benutzer mit Rang oder auf der Safelist entfernt.</translation>
    </message>
    <message>
        <source>Least level:</source>
        <translation>Mindeststufe:</translation>
    </message>
    <message>
        <source>Highest ping (ms):</source>
        <translation>Höchster Ping (ms):</translation>
    </message>
    <message>
        <source>Minutes:</source>
        <translation>Minuten:</translation>
    </message>
    <message>
        <source>How many:</source>
        <translation>Wie viele:</translation>
    </message>
</context>
<context>
    <name>dravel::RulesModel</name>
    <message>
        <source>Phrase</source>
        <translation>Phrase</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Produkt</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Stufe</translation>
    </message>
    <message>
        <source>Ping</source>
        <translation>Ping</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Leerlauf</translation>
    </message>
    <message>
        <source>Flood</source>
        <translation>Flood</translation>
    </message>
    <message>
        <source>Protection</source>
        <translation>Schutz</translation>
    </message>
    <message>
        <source>below level %1</source>
        <translation>unter Stufe %1</translation>
    </message>
    <message>
        <source>over %1 ms</source>
        <translation>über %1 ms</translation>
    </message>
    <message>
        <source>1 minute</source>
        <translation>1 Minute</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 Minuten</translation>
    </message>
    <message>
        <source>1 join</source>
        <translation>1 Beitritt</translation>
    </message>
    <message>
        <source>%1 joins</source>
        <translation>%1 Beitritte</translation>
    </message>
    <message>
        <source>1 line</source>
        <translation>1 Zeile</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 Zeilen</translation>
    </message>
    <message>
        <source>in 1 second</source>
        <translation>in 1 Sekunde</translation>
    </message>
    <message>
        <source>in %1 seconds</source>
        <translation>in %1 Sekunden</translation>
    </message>
    <message>
        <source>also without UDP</source>
        <translation>auch ohne UDP</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Limit</source>
        <translation>Grenze</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Zeitfenster</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>Added by</source>
        <translation>Eingetragen von</translation>
    </message>
    <message>
        <source>Added at</source>
        <translation>Eingetragen am</translation>
    </message>
</context>
<context>
    <name>dravel::ShitlistPrompt</name>
    <message>
        <source>%1 holds rank %2 and is on the safelist. The safelist keeps them in the channel while they stay on it.</source>
        <translation>%1 hat Rang %2 und steht auf der Safelist. Die Safelist hält %1 im Kanal, solange der Eintrag besteht.</translation>
    </message>
    <message>
        <source>%1 holds rank %2. On the shitlist they are removed from the channel now and whenever they come back.</source>
        <translation>%1 hat Rang %2. Auf der Shitlist wird %1 jetzt und bei jeder Rückkehr aus dem Kanal entfernt.</translation>
    </message>
    <message>
        <source>%1 is on the safelist. The safelist keeps them in the channel while they stay on it.</source>
        <translation>%1 steht auf der Safelist. Die Safelist hält %1 im Kanal, solange der Eintrag besteht.</translation>
    </message>
    <message>
        <source>Add to Shitlist</source>
        <translation>Zur Shitlist hinzufügen</translation>
    </message>
    <message>
        <source>Add %1 to the Shitlist</source>
        <translation>%1 zur Shitlist hinzufügen</translation>
    </message>
    <message>
        <source>Why is %1 removed on sight?</source>
        <translation>Warum wird %1 beim Betreten entfernt?</translation>
    </message>
    <message>
        <source>the reason, kept with the entry and given on removal</source>
        <translation>der Grund, beim Eintrag gespeichert und beim Entfernen genannt</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>dravel::SocialTabs</name>
    <message>
        <source>User lists</source>
        <translation>Benutzerlisten</translation>
    </message>
    <message>
        <source>The channel&apos;s users, the account&apos;s friends and its clan</source>
        <translation>Die Benutzer des Kanals, die Freunde des Kontos und sein Clan</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Friends</source>
        <translation>Freunde</translation>
    </message>
    <message>
        <source>The account&apos;s friends in the server&apos;s order; the context menu whispers a friend or shows the profile</source>
        <translation>Die Freunde des Kontos in der Reihenfolge des Servers; das Kontextmenü flüstert einem Freund oder zeigt das Profil</translation>
    </message>
    <message>
        <source>Clan members</source>
        <translation>Clanmitglieder</translation>
    </message>
    <message>
        <source>Highest rank first; the context menu acts on a member</source>
        <translation>Höchster Rang zuerst; das Kontextmenü wirkt auf ein Mitglied</translation>
    </message>
    <message>
        <source>Clan message of the day</source>
        <translation>Nachricht des Tages des Clans</translation>
    </message>
    <message>
        <source>Edit Message of the Day...</source>
        <translation>Nachricht des Tages bearbeiten...</translation>
    </message>
    <message>
        <source>Edit the clan&apos;s message of the day</source>
        <translation>Die Nachricht des Tages des Clans bearbeiten</translation>
    </message>
    <message>
        <source>Clan %1: you are its %2.</source>
        <translation>Clan %1: Ihr Rang dort ist %2.</translation>
    </message>
    <message>
        <source>%1 changed your clan rank from %2 to %3.</source>
        <translation>%1 hat Ihren Clanrang von %2 auf %3 geändert.</translation>
    </message>
    <message>
        <source>Clan message of the day: </source>
        <translation>Nachricht des Tages des Clans: </translation>
    </message>
    <message>
        <source>%1 invites bot %2 to found the clan %3 (%4) together. Accept?</source>
        <translation>%1 lädt Bot %2 ein, gemeinsam den Clan %3 (%4) zu gründen. Annehmen?</translation>
    </message>
    <message>
        <source>%1 invites bot %2 to join the clan %3 (%4). Accept?</source>
        <translation>%1 lädt Bot %2 in den Clan %3 (%4) ein. Annehmen?</translation>
    </message>
    <message>
        <source>Clan invitation</source>
        <translation>Claneinladung</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Annehmen</translation>
    </message>
    <message>
        <source>Decline</source>
        <translation>Ablehnen</translation>
    </message>
    <message>
        <source>The invitation to the clan %1 is no longer open: it was not answered.</source>
        <translation>Die Einladung in den Clan %1 gilt nicht mehr: sie wurde nicht beantwortet.</translation>
    </message>
    <message>
        <source>Accepted the invitation to the clan %1.</source>
        <translation>Einladung in den Clan %1 angenommen.</translation>
    </message>
    <message>
        <source>Declined the invitation to the clan %1.</source>
        <translation>Einladung in den Clan %1 abgelehnt.</translation>
    </message>
    <message>
        <source>Clan rank of %1: %2</source>
        <translation>Clanrang von %1: %2</translation>
    </message>
    <message>
        <source>Removing %1 from the clan: %2</source>
        <translation>%1 aus dem Clan entfernen: %2</translation>
    </message>
    <message>
        <source>Clan invitation to %1: %2</source>
        <translation>Claneinladung an %1: %2</translation>
    </message>
    <message>
        <source>Clan (%1): %2</source>
        <translation>Clan (%1): %2</translation>
    </message>
    <message>
        <source>Clan</source>
        <translation>Clan</translation>
    </message>
    <message>
        <source>Clan %1</source>
        <translation>Clan %1</translation>
    </message>
    <message>
        <source>No message of the day.</source>
        <translation>Keine Nachricht des Tages.</translation>
    </message>
    <message>
        <source>Whisper</source>
        <translation>Flüstern</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Promote to %1</source>
        <translation>Befördern zu %1</translation>
    </message>
    <message>
        <source>Demote to %1</source>
        <translation>Zurückstufen zu %1</translation>
    </message>
    <message>
        <source>Remove from Clan...</source>
        <translation>Aus dem Clan entfernen...</translation>
    </message>
    <message>
        <source>The rank of %1 was not changed: the bot is not connected.</source>
        <translation>Der Rang von %1 wurde nicht geändert: der Bot ist nicht verbunden.</translation>
    </message>
    <message>
        <source>Remove from Clan</source>
        <translation>Aus dem Clan entfernen</translation>
    </message>
    <message>
        <source>Remove %1 from the clan %2?</source>
        <translation>%1 aus dem Clan %2 entfernen?</translation>
    </message>
    <message>
        <source>%1 was not removed from the clan: the bot is not connected.</source>
        <translation>%1 wurde nicht aus dem Clan entfernt: der Bot ist nicht verbunden.</translation>
    </message>
    <message>
        <source>Message of the Day</source>
        <translation>Nachricht des Tages</translation>
    </message>
    <message>
        <source>The clan %1&apos;s message of the day:</source>
        <translation>Die Nachricht des Tages des Clans %1:</translation>
    </message>
    <message>
        <source>The message of the day was not set: the bot is not connected.</source>
        <translation>Die Nachricht des Tages wurde nicht gesetzt: der Bot ist nicht verbunden.</translation>
    </message>
</context>
<context>
    <name>dravel::UserEntryEditor</name>
    <message>
        <source>Safelist: never removed by the keeper</source>
        <translation>Safelist: vom Hüter nie entfernt</translation>
    </message>
    <message>
        <source>Shitlist: removed on sight</source>
        <translation>Shitlist: beim Betreten entfernt</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Add User</source>
        <translation>Benutzer hinzufügen</translation>
    </message>
    <message>
        <source>Edit User</source>
        <translation>Benutzer bearbeiten</translation>
    </message>
    <message>
        <source>a name, or a pattern with * and ?</source>
        <translation>ein Name oder ein Muster mit * und ?</translation>
    </message>
    <message>
        <source>why, for the shitlist</source>
        <translation>warum, für die Shitlist</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Rank (0 to 100):</source>
        <translation>Rang (0 bis 100):</translation>
    </message>
    <message>
        <source>Reason:</source>
        <translation>Grund:</translation>
    </message>
    <message>
        <source>On both lists: the safelist wins, and the keeper never removes a user this entry matches.</source>
        <translation>Auf beiden Listen: die Safelist gewinnt, und der Hüter entfernt keinen Benutzer, auf den dieser Eintrag passt.</translation>
    </message>
</context>
<context>
    <name>dravel::UserListMenu</name>
    <message>
        <source>Whisper</source>
        <translation>Flüstern</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Add to Safelist</source>
        <translation>Zur Safelist hinzufügen</translation>
    </message>
    <message>
        <source>Kick</source>
        <translation>Kicken</translation>
    </message>
    <message>
        <source>Ban</source>
        <translation>Bannen</translation>
    </message>
    <message>
        <source>Add to Shitlist...</source>
        <translation>Zur Shitlist hinzufügen...</translation>
    </message>
</context>
<context>
    <name>dravel::UsersDialog</name>
    <message>
        <source>Add...</source>
        <translation>Hinzufügen...</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Bearbeiten...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Lift</source>
        <translation>Aufheben</translation>
    </message>
    <message>
        <source>Users - %1</source>
        <translation>Benutzer - %1</translation>
    </message>
    <message>
        <source>Filter: a name, a flag, a reason...</source>
        <translation>Filter: ein Name, eine Markierung, ein Grund...</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Users database entries</source>
        <translation>Einträge der Benutzerdatenbank</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Bans</source>
        <translation>Banns</translation>
    </message>
    <message>
        <source>Saved. Keepers sharing this database act on it now.</source>
        <translation>Gespeichert. Hüter, die diese Datenbank teilen, handeln jetzt danach.</translation>
    </message>
    <message>
        <source>Remove %1 from the users database?</source>
        <translation>%1 aus der Benutzerdatenbank entfernen?</translation>
    </message>
    <message numerus="yes">
        <source>Remove these %n entries from the users database?</source>
        <translation>
            <numerusform>Diesen %n Eintrag aus der Benutzerdatenbank entfernen?</numerusform>
            <numerusform>Diese %n Einträge aus der Benutzerdatenbank entfernen?</numerusform>
        </translation>
    </message>
    <message>
        <source>Takes the selected bans out of the users database; the keepers stop banning these users again.</source>
        <translation>Nimmt die gewählten Banns aus der Benutzerdatenbank; die Hüter bannen diese Benutzer nicht mehr erneut.</translation>
    </message>
    <message>
        <source>Users, bans, rules and history</source>
        <translation>Benutzer, Banns, Regeln und Verlauf</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Regeln</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Add rule</source>
        <translation>Regel hinzufügen</translation>
    </message>
    <message>
        <source>Edit rule</source>
        <translation>Regel bearbeiten</translation>
    </message>
    <message>
        <source>Remove rule</source>
        <translation>Regel entfernen</translation>
    </message>
    <message>
        <source>History of removals and changes</source>
        <translation>Verlauf der Entfernungen und Änderungen</translation>
    </message>
    <message>
        <source>Remove this rule from the users database?</source>
        <translation>Diese Regel aus der Benutzerdatenbank entfernen?</translation>
    </message>
    <message>
        <source>Remove these %1 rules from the users database?</source>
        <translation>Diese %1 Regeln aus der Benutzerdatenbank entfernen?</translation>
    </message>
</context>
<context>
    <name>dravel::UsersModel</name>
    <message>
        <source>Safelist</source>
        <translation>Safelist</translation>
    </message>
    <message>
        <source>Shitlist</source>
        <translation>Shitlist</translation>
    </message>
    <message>
        <source>owner</source>
        <translation>Besitzer</translation>
    </message>
    <message>
        <source>Name or pattern</source>
        <translation>Name oder Muster</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Rang</translation>
    </message>
    <message>
        <source>Flags</source>
        <translation>Markierungen</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>Added by</source>
        <translation>Eingetragen von</translation>
    </message>
    <message>
        <source>Added at</source>
        <translation>Eingetragen am</translation>
    </message>
</context>
<context>
    <name>dravel::WhisperConversation</name>
    <message>
        <source>Type here and press Enter to whisper %1.</source>
        <translation>Hier tippen und Eingabe drücken, um %1 zuzuflüstern.</translation>
    </message>
</context>
<context>
    <name>dravel::WhisperWindows</name>
    <message>
        <source>Whispers - Dravel</source>
        <translation>Geflüster - Dravel</translation>
    </message>
    <message>
        <source>%1 (bot %2)</source>
        <translation>%1 (Bot %2)</translation>
    </message>
    <message>
        <source>Bot %1 is not connected: not whispered.</source>
        <translation>Bot %1 ist nicht verbunden: nicht geflüstert.</translation>
    </message>
</context>
<context>
    <name>dravel::optionsfrm</name>
    <message>
        <source>Connect to realms when using Diablo II</source>
        <translation>Mit Realms verbinden bei Diablo II</translation>
    </message>
    <message>
        <source>Display timestamps</source>
        <translation>Zeitstempel zeigen</translation>
    </message>
    <message>
        <source>Display enter/leave notifications</source>
        <translation>Betreten und Verlassen melden</translation>
    </message>
    <message>
        <source>Reconnect on disconnect</source>
        <translation>Nach Verbindungsabbruch neu verbinden</translation>
    </message>
    <message>
        <source>Use whisper windows</source>
        <translation>Flüsterfenster benutzen</translation>
    </message>
    <message>
        <source>Display Ad-banner link/number?</source>
        <translation>Werbebanner-Link/-Nummer zeigen?</translation>
    </message>
    <message>
        <source>Hash the password and CD-keys here (never send them to BNLS)</source>
        <translation>Passwort und CD-Keys hier hashen (nie an BNLS senden)</translation>
    </message>
    <message>
        <source>Keep chat logs (one file per day)</source>
        <translation>Chatprotokolle führen (eine Datei pro Tag)</translation>
    </message>
    <message>
        <source>Connect when Dravel starts</source>
        <translation>Beim Start von Dravel verbinden</translation>
    </message>
    <message>
        <source>Keep the password in the desktop keyring</source>
        <translation>Passwort im Schlüsselbund des Desktops aufbewahren</translation>
    </message>
    <message>
        <source>Announce new lines to screen readers</source>
        <translation>Neue Zeilen dem Bildschirmleser ansagen</translation>
    </message>
    <message>
        <source>Options for bot %1</source>
        <translation>Optionen für Bot %1</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Zeigen</translation>
    </message>
    <message>
        <source>Hold to show the password</source>
        <translation>Gedrückt halten, um das Passwort zu zeigen</translation>
    </message>
    <message>
        <source>Show the password</source>
        <translation>Das Passwort zeigen</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanal:</translation>
    </message>
    <message>
        <source>CD-Key:</source>
        <translation>CD-Key:</translation>
    </message>
    <message>
        <source>Realm:</source>
        <translation>Realm:</translation>
    </message>
    <message>
        <source>Idle:</source>
        <translation>Leerlauf:</translation>
    </message>
    <message>
        <source>Realm Character:</source>
        <translation>Realm-Charakter:</translation>
    </message>
    <message>
        <source>Lord of Destruction CD-Key:</source>
        <translation>Lord-of-Destruction-CD-Key:</translation>
    </message>
    <message>
        <source>BNLS Server:</source>
        <translation>BNLS-Server:</translation>
    </message>
    <message>
        <source>default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Proxy:</source>
        <translation>Proxy:</translation>
    </message>
    <message>
        <source>none (socks5://user:password@host:port)</source>
        <translation>keiner (socks5://benutzer:passwort@host:port)</translation>
    </message>
    <message>
        <source>Product:</source>
        <translation>Produkt:</translation>
    </message>
    <message>
        <source>Starcraft</source>
        <translation>Starcraft</translation>
    </message>
    <message>
        <source>Starcraft:Broodwar</source>
        <translation>Starcraft:Broodwar</translation>
    </message>
    <message>
        <source>Warcraft II</source>
        <translation>Warcraft II</translation>
    </message>
    <message>
        <source>Warcraft III</source>
        <translation>Warcraft III</translation>
    </message>
    <message>
        <source>Diablo II</source>
        <translation>Diablo II</translation>
    </message>
    <message>
        <source>Diablo II Lord of Destruction</source>
        <translation>Diablo II Lord of Destruction</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>About Dravel</source>
        <translation>Über Dravel</translation>
    </message>
    <message>
        <source>Channel keeper:</source>
        <translation>Kanalhüter:</translation>
    </message>
    <message>
        <source>Keep the channel with the users database (Users...)</source>
        <translation>Den Kanal mit der Benutzerdatenbank hüten (Benutzer...)</translation>
    </message>
    <message>
        <source>Lines that begin with this are commands for the keeper</source>
        <translation>Zeilen, die hiermit beginnen, sind Befehle für den Hüter</translation>
    </message>
    <message>
        <source>no greeting (%user and %channel are filled in)</source>
        <translation>kein Gruß (%user und %channel werden eingesetzt)</translation>
    </message>
    <message>
        <source>For all bots: a file, or a PostgreSQL server the bots of several machines share, postgresql://USER@HOST/DB?sslmode=verify-full (a password typed here is kept in the desktop keyring)</source>
        <translation>Für alle Bots: eine Datei oder ein PostgreSQL-Server, den die Bots mehrerer Rechner teilen, postgresql://USER@HOST/DB?sslmode=verify-full (ein hier getipptes Passwort kommt in den Schlüsselbund des Desktops)</translation>
    </message>
    <message>
        <source>Users database:</source>
        <translation>Benutzerdatenbank:</translation>
    </message>
    <message>
        <source>Trigger:</source>
        <translation>Auslöser:</translation>
    </message>
    <message>
        <source>Greet:</source>
        <translation>Gruß:</translation>
    </message>
    <message>
        <source>in the desktop keyring</source>
        <translation>im Schlüsselbund des Desktops</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1: %2

Nothing was changed; your edits are still here.</source>
        <translation>Die Einstellungen konnten nicht in %1 gespeichert werden: %2

Nichts wurde geändert; Ihre Eingaben sind noch da.</translation>
    </message>
    <message>
        <source>Mark unread when a friend comes online</source>
        <translation>Als ungelesen markieren, wenn ein Freund online kommt</translation>
    </message>
    <message>
        <source>none (Chieftain 90, Shaman 70, Grunt 40, Peon 20)</source>
        <translation>keine (Chieftain 90, Shaman 70, Grunt 40, Peon 20)</translation>
    </message>
    <message>
        <source>Keeper ranks for the members of the bot&apos;s clan who have no entry of their own in the users database</source>
        <translation>Hüter-Ränge für die Mitglieder des Clans des Bots, die keinen eigenen Eintrag in der Benutzerdatenbank haben</translation>
    </message>
    <message>
        <source>Clan ranks:</source>
        <translation>Clanränge:</translation>
    </message>
    <message>
        <source>The clan ranks cannot be read: %1.</source>
        <translation>Die Clanränge können nicht gelesen werden: %1.</translation>
    </message>
</context>
<context>
    <name>dravel::profilefrm</name>
    <message>
        <source>Set</source>
        <translation>Setzen</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Gender:</source>
        <translation>Geschlecht:</translation>
    </message>
    <message>
        <source>Location:</source>
        <translation>Ort:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Beschreibung:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>A chat client for the classic Battle.net chat service.</source>
        <translation>Ein Chatprogramm für den klassischen Battle.net-Chatdienst.</translation>
    </message>
    <message>
        <source>Show two bots in a lively channel on simulated servers inside the program: no account, no network, your Config.ini untouched.</source>
        <translation>Zwei Bots in einem belebten Kanal auf simulierten Servern im Programm zeigen: kein Konto, kein Netz, Ihre Config.ini bleibt unberührt.</translation>
    </message>
    <message>
        <source>With --demo: save a picture of the window to &lt;file&gt; once the channel is busy, then quit.</source>
        <translation>Mit --demo: ein Bild des Fensters in &lt;file&gt; speichern, sobald im Kanal etwas los ist, dann beenden.</translation>
    </message>
    <message>
        <source>Use the settings file &lt;file&gt; instead of the usual Config.ini (it is created when missing), so that several setups can live side by side.</source>
        <translation>Die Einstellungsdatei &lt;file&gt; statt der üblichen Config.ini benutzen (sie wird angelegt, wenn sie fehlt), damit mehrere Einrichtungen nebeneinander bestehen können.</translation>
    </message>
    <message>
        <source>With --demo: run the script &lt;file&gt; (repeat for more), for example examples/scripts/dice.js; Reload Scripts reads it afresh.</source>
        <translation>Mit --demo: das Skript &lt;file&gt; ausführen (für mehrere wiederholen), zum Beispiel examples/scripts/dice.js; Skripte neu laden liest es neu ein.</translation>
    </message>
    <message>
        <source>With --demo: show the tab &lt;name&gt; beside the chat (channel, friends or clan) once the viewed bot has it.</source>
        <translation>Mit --demo: den Reiter &lt;name&gt; neben dem Chat zeigen (channel, friends oder clan), sobald der gezeigte Bot ihn hat.</translation>
    </message>
</context>
</TS>
