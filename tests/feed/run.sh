#!/usr/bin/env bash
# Plays one house-ad drive script against a local HTTPS server on 127.0.0.1
# that this script starts with certificates it makes, then stops.
#   run.sh GAME SERVER SCRIPT WORK
# Beside SCRIPT (STEM.drive) may stand:
#   STEM.plist   the feed the server answers /appsetting/escape.plist with
#                (none: that path is a 404)
#   STEM.server  words for the server: --silent (accept, never answer),
#                --untrusted (a certificate of a CA the game does not trust),
#                --big (a 5 MiB feed)
#   STEM.args    extra words for the game; @DIR@ is this folder
#   STEM.save.json  written into the save store first (--write-save)
#   STEM.check   lines "DUMP JQ": the jq expression must hold on the dump
#                file DUMP the script wrote into the work folder
# Icons are served from www/img beside this script.
set -euo pipefail
game=$1 server=$2 script=$3 work=$4
dir=$(cd "$(dirname "$script")" && pwd)
stem=$(basename "$script" .drive)
rm -rf "$work"
mkdir -p "$work"
bash "$dir/../support/make_certs.sh" "$work/certs"

cert=server
feed=()
[ -f "$dir/$stem.plist" ] && feed=(--feed "$dir/$stem.plist")
serverArgs=()
if [ -f "$dir/$stem.server" ]; then
    for w in $(cat "$dir/$stem.server"); do
        case $w in
            --untrusted) cert=stranger ;;
            --big) head -c $((5 * 1024 * 1024)) /dev/zero | tr '\0' 'x' >"$work/big.plist"; feed=(--feed "$work/big.plist") ;;
            *) serverArgs+=("$w") ;;
        esac
    done
fi

"$server" --cert "$work/certs/$cert.pem" --key "$work/certs/$cert.key" --root "$dir/www" "${feed[@]}" \
    --port-file "$work/port" --lifetime 60 "${serverArgs[@]}" 2>"$work/server.log" &
spid=$!
trap 'kill "$spid" 2>/dev/null || true; wait "$spid" 2>/dev/null || true' EXIT
for _ in $(seq 200); do
    [ -s "$work/port" ] && break
    sleep 0.05
done
port=$(cat "$work/port")
printf '{"feedHost": "https://127.0.0.1:%s", "caFile": "%s"}\n' "$port" "$work/certs/ca.pem" >"$work/settings.json"

args=()
if [ -f "$dir/$stem.args" ]; then
    read -r -a args < <(sed "s|@DIR@|$dir|g" "$dir/$stem.args")
fi
if [ -f "$dir/$stem.save.json" ]; then
    "$game" --data-dir "$work/data" --write-save "$dir/$stem.save.json"
fi
(cd "$work" && "$game" --data-dir "$work/data" --settings "$work/settings.json" "${args[@]}" --script "$script")

if [ -f "$dir/$stem.check" ]; then
    while read -r file expr; do
        [ -z "$file" ] || [ "${file:0:1}" = "#" ] && continue
        if ! jq -e "$expr" "$work/$file" >/dev/null; then
            echo "$stem.check: on $file, does not hold: $expr" >&2
            exit 1
        fi
    done <"$dir/$stem.check"
fi
echo "$stem: passed"
