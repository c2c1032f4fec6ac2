#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the soak with its users database on a private PostgreSQL server, made
# the way the tests make theirs: initdb into a temporary folder, the server on
# 127.0.0.1 at a free port with fsync off, a role with a password and a fresh
# database; the server is stopped and the folder removed afterwards.
#
#   bench/soak/with_postgres.sh SOAK [SOAK OPTIONS...]
#   bench/soak/with_postgres.sh build-test/bench/soak/soak --bots 200 --minutes 2 --period 60
set -eu

soak=${1:?usage: with_postgres.sh SOAK [SOAK OPTIONS...]}
shift

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/postgres" ] || { echo "with_postgres.sh: no PostgreSQL programs under /usr/lib/postgresql" >&2; exit 2; }

dir=$(mktemp -d)
# PostgreSQL refuses to run as root: the server runs as nobody then.
as_server() { "$@"; }
if [ "$(id -u)" = 0 ]; then
  chown nobody "$dir"
  as_server() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
fi
stop() {
  as_server "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT INT TERM

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
password=soak-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')
as_server "$bin/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 -N -E UTF8 \
  --locale=C >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 2; }
as_server "$bin/pg_ctl" -w -D "$dir/data" -l "$dir/server.log" \
  -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null ||
  { cat "$dir/server.log" >&2; exit 2; }
sql() { as_server "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U postgres -d postgres -c "$1"; }
sql "CREATE ROLE keeper LOGIN PASSWORD '$password'"
sql "CREATE DATABASE soak_users OWNER keeper"

echo "soak: users on PostgreSQL $("$bin/postgres" --version | awk '{print $3}') at 127.0.0.1:$port"
status=0
"$soak" "$@" --users "postgresql://keeper:$password@127.0.0.1:$port/soak_users" || status=$?
exit $status
