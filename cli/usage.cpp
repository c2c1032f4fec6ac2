// SPDX-License-Identifier: GPL-3.0-or-later
#include "usage.h"

#include "cli_options.h"

namespace cli {

QByteArray usageText() {
  return R"(Usage: quorvane-cli [OPTIONS]
       quorvane-cli --config FILE [--bot N] [OPTIONS]
       quorvane-cli --simulate TYPE MESSAGE [USERNAME]
       quorvane-cli --copy-users FROM TO

Logs on to a Battle.net chat server and prints every event of the connection
on standard output, one line each: the event's name, then its arguments in
order, separated by tabs. Integers are written in decimal, Booleans as True or
False, texts as they are except that bytes outside printable ASCII, tab and
backslash are written as \xHH.

Each line read from standard input is sent to the server (chat text or a slash
command such as /join CHANNEL). Lines read before the logon has finished are
sent once it has. Input is read only as fast as its lines can leave, so a paste
of any size holds little memory. The console's own command:
  /profile NAME             ask for NAME's sex, location and description
                            (answered by KeyReturn events)
When standard input ends, the program waits for the lines it read to leave,
then closes the connection and exits; input that ends before the logon has
finished, with nothing typed, ends the program at once. When nothing has left
for --send-timeout seconds (also while the server takes nothing more in chat),
it says on standard error what was not delivered and exits with status 4.

A logon that ends short of chat ends with one last event line,
  LogonFailed<TAB>REASON<TAB>DESCRIPTION
where REASON is one word a script can test (WrongPassword, CDKeyInUse,
Timeout, ...) and DESCRIPTION says what happened, with the server's own text
where it gave one; the program then exits with status 1.

Connection settings:
  --server HOST[:PORT]      chat server (port 6112 by default)
  --user NAME               account name
  --password PASSWORD       account password
  --new-password PASSWORD   change the account's password to this on logon
  --product CODE            product code as the settings file holds it:
                            RATS (Starcraft), PXES (Brood War), NB2W (Warcraft
                            II), 3RAW (Warcraft III), VD2D (Diablo II), PX2D
                            (Lord of Destruction)
  --cdkey KEY               CD-key
  --lodkey KEY              Lord of Destruction CD-key
  --channel CHANNEL         home channel, joined after logon
  --realm REALM             Diablo II realm
  --character NAME          Diablo II realm character
  --use-realm               log on as the realm character
  --bnls HOST[:PORT]        BNLS server (port 9367 by default)
  --bnls-bot-id ID          BNLS bot ID (default: the chat client's own)
  --bnls-bot-password PW    BNLS bot password (default: the chat client's own)
  --proxy URL               connect through a SOCKS5 proxy:
                            socks5://HOST:PORT or
                            socks5://USER:PASSWORD@HOST:PORT (all three
                            connections; a proxy that cannot be reached or
                            refuses ends the logon with LogonFailed ProxyFailed)
  --local-hashing           hash the password and CD-keys here: neither is sent
                            to BNLS, which is asked only for its authorization,
                            the version check and (Warcraft III) the NLS
                            revision; a CD-key that cannot be valid is refused
                            before anything is sent

  --config FILE             take the settings from section N of the chat
                            client's Config.ini; options given as well take
                            precedence over the file. A bot whose password is
                            kept in the desktop keyring has it read from there
  --bot N                   the bot whose section is read (default 1)

Other options:
  --debug                   also print the Debugger events (hex dumps of every
                            message received)
  --stay                    keep the connection when standard input ends (for
                            running a bot with no input); end it with Ctrl-C
  --logon-timeout SECONDS   give up a logon that has not reached chat after
                            this long (default 60; 0 waits for ever)
  --send-queue              lines wait their turn in the component's send
                            queue, so that the server neither warns nor
                            disconnects the bot; long lines are cut in pieces.
                            With input ended, the program exits once they
                            have left. The queue holds at most 500 lines
                            (pieces counted); a line it has no room for is
                            not sent, and standard error says so
  --send-timeout SECONDS    how long lines read may wait without any of them
                            leaving before the program gives up (default 30)
  --reconnect               connect again after a lost connection or a logon
                            that failed for a passing reason, waiting 10
                            seconds, doubling up to 5 minutes; implies --stay.
                            Prints ReconnectScheduled SECONDS REASON,
                            Reconnecting TRY and GaveUp REASON DESCRIPTION
                            lines among the events
  --logon-spacing MS        start logons to the server at least this many
                            milliseconds apart (default 1500), as servers
                            refuse addresses that log on too fast; a try that
                            must wait says so on standard error
  --keep-alive N            send a keep-alive packet every N seconds in chat

User scripts:
  --script FILE             run the JavaScript file FILE for the bot (give it
                            again for more files; see docs/scripting.md).
                            Turns --send-queue on. A file that does not load
                            is named on standard error with the line and the
                            reason, and the others run. Each line a script
                            prints is one line on standard error,
                              dice.js: TEXT
                            and each problem (an exception, a handler stopped
                            for running over 250 ms) one line,
                              quorvane-cli: dice.js:12: PROBLEM
                            both escaped as event text is. Scripts keep
                            their storage in the --keeper database, and their
                            commands (commands.add) answer through the
                            keeper; without --keeper their storage lasts for
                            the run only (standard error says so) and they
                            have no commands.

Keeping the channel:
  --keeper DATABASE         keep the channel with the users database: a FILE
                            (made when missing; several bots may share it), or
                            postgresql://USER@HOST/DB?sslmode=verify-full, a
                            PostgreSQL server the bots of several machines
                            share (the password from the address, ~/.pgpass
                            or PGPASSWORD; never printed). Changes made by any
                            bot reach the others at once; while the server
                            cannot be reached, changes fail with one line and
                            the keeper reads the database again once it is
                            back:
                            users it shitlists or has banned are removed when
                            seen, while the bot is a channel operator, and
                            ranked users give it commands in the channel or by
                            whisper. Turns --send-queue on: removals leave
                            before waiting chat, within the flood limits. A
                            file that cannot be opened or read is named on
                            standard error, left as it is, and the bot runs
                            without its keeper
  --trigger X               what starts a command (default "."; up to 8
                            characters). Input lines that begin with it and a
                            word are the owner's commands, with every rank:
                            they are not sent to the server (".help" lists
                            them; ". hi" is chat)
  --greet TEXT              greet each joining user; %user and %channel are
                            filled in
  --clan-ranks MAPPING      keeper ranks for the members of the bot's clan
                            without an entry of their own, as "Chieftain 90,
                            Shaman 70, Grunt 40, Peon 20" (Initiate too; off
                            unless given)
  Each thing the keeper does or declines is one line among the events:
    KeeperAction<TAB>WHAT<TAB>FOR<TAB>BY     (also KeeperRefused, KeeperProblem)
    KeeperAnswer<TAB>TEXT                    its answer to your own command
  FOR is the user acted on, BY who asked ("owner" for you, empty when the
  keeper acted by itself).
  --copy-users FROM TO      copy the users database FROM (a file or a
                            postgresql:// address) into TO, which must hold
                            no users yet (a missing file is made): entries,
                            bans, waiting mail and the scripts' values. Prints
                            how many of each it copied, and exits

  --simulate TYPE MESSAGE [USERNAME]
                            make no connection: raise one chat event as if the
                            server had sent it (flags and ping 0), print the
                            events raised and exit. TYPE is one of talk,
                            user, join, leave, whisperfrom, channel, flags,
                            whisperto, info, error, emote (any other gives
                            SomethingUnknown); for user and join, MESSAGE is a
                            statstring and is printed as its
                            description. Example:
                              quorvane-cli --simulate join "RATS 0 0 12 0 0 0 0 0 0" bob
  -h, --help                show this text
  --version                 show the program's version

Options take their value as the next argument or after "=" (--user=NAME).

Exit status:
  0  standard input ended (or --help, --simulate)
  1  the logon failed (the LogonFailed line says why)
  2  bad command line, unreadable settings file or missing settings
  3  the server ended the connection after logging on
  4  lines read were not delivered: nothing left for --send-timeout seconds,
     or the send queue had no room for some (standard error says which)
  With --reconnect a lost connection ends nothing: the program ends with 1
  when reconnecting gives up.
)";
}

}  // namespace cli
