#!/usr/bin/env bash
# The per-user bundle from the tree under test: packed by scripts/package, extracted into a
# fresh folder, installed as the user's service (into redirected configuration and data
# folders) and started from there by its autostart entry, which runs it under the bundled
# stand-in service manager as no user manager answers, against the sample database, until the
# first run's virus alert has been announced with the bundled sound and saved as shown.
# Arguments: source folder, build folder, zozuzizu-feed.
set -euo pipefail
source_dir=$1
build_dir=$2
feed=$3

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/Waiting.sh"

# Packing: the name, and one folder holding exactly the bundle's files.
tarball=$("$source_dir/scripts/package" --from "$build_dir" --out "$work/out" | grep "\.tar\.gz$")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
arch=$(dpkg --print-architecture 2>/dev/null || uname -m)
name=velantis-zozuzizu-$version
[ "$tarball" = "$work/out/$name-linux-$arch.tar.gz" ] || fail "tarball named $tarball"
expected="$name/
$name/INSTALL.txt
$name/Ruveziv/
$name/Ruveziv/content.gif
$name/Ruveziv/content@2x.gif
$name/Sounds/
$name/Sounds/alertreceived.wav
$name/Temp/
$name/settings.ini
$name/zozuzizu
$name/zozuzizu-inspect
$name/zozuzizu-svcman"
listed=$(tar -tzf "$tarball" | sort)
[ "$listed" = "$expected" ] || fail "the tarball holds:
$listed"

mkdir -p "$work/opt"
tar -xzf "$tarball" -C "$work/opt"
folder=$work/opt/$name
inspect=$folder/zozuzizu-inspect
svcman=$folder/zozuzizu-svcman
for exe in zozuzizu zozuzizu-inspect zozuzizu-svcman; do
    [ -x "$folder/$exe" ] || fail "$exe is not executable"
    ! readelf -S "$folder/$exe" | grep -q '\.symtab' || fail "$exe is not stripped"
done
for file in settings.ini Temp; do
    [ -w "$folder/$file" ] || fail "$file is not writable"
done
[ -z "$(ls -A "$folder/Temp")" ] || fail "Temp/ is not empty"
[ "$("$inspect" read-setting --file "$folder/settings.ini" Management FirstRun)" = 0 ] ||
    fail "settings.ini does not ask for a first run"

# The notifier's environment: no display (so the offscreen platform), a configuration and
# runtime folder of the test's own, no system log, and ALSA's file plugin for the sound, which
# notes each sound played to its end (a device of its own name: the system's conf.d may hand
# "default" to PipeWire or PulseAudio).
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM NOTIFY_SOCKET DBUS_SESSION_BUS_ADDRESS \
    ZOZUZIZU_JOURNAL_SOCKET
mkdir -p "$work/config" "$work/data" "$work/run"
chmod 700 "$work/run"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run \
    ZOZUZIZU_SYSLOG_SOCKET=
export CANBERRA_DRIVER=alsa CANBERRA_DEVICE=zz_capture ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/asound.conf
cat > "$work/asound.conf" <<CONF
pcm.zz_capture { type file slave.pcm "null" format "wav" file "|cat > /dev/null; echo play >> $work/plays.txt" }
CONF

# Installing from the extracted folder: the unit starts the executable there.
(cd "$work" && timeout 60 "$folder/zozuzizu" /INSTALL /SILENT) || fail "the install run failed"
unit=$XDG_CONFIG_HOME/systemd/user/TavrinService.service
[ -f "$unit" ] || fail "no unit file"
grep -qxF "ExecStart=$folder/zozuzizu" "$unit" || fail "the unit starts: $(grep ExecStart "$unit")"
autostart=$XDG_CONFIG_HOME/autostart/com.velantis.Zozuzizu.desktop
[ -f "$autostart" ] || fail "no autostart entry"

# The sample database with a virus alert, the one kind of alert a first run on Linux asks for.
db=$work/alerts.db
"$feed" init --db "$db"
"$feed" add-virus --db "$db" --title "Bundle virus" --alert 2 > /dev/null
# A server with a certificate of its own, as the notifier's users will meet one.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
"$feed" serve --db "$db" --listen 127.0.0.1:0 --log "$work/statements.log" \
    --tls-cert "$work/cert.pem" --tls-key "$work/key.pem" --tls login > "$work/feed.out" &
pids+=($!)
wait_for "the feed did not start" grep -q '^listening on' "$work/feed.out"
TDSPORT=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/feed.out")
export TDSPORT

# List mode, so that the alert is announced by its sound alone.
"$inspect" write-setting --file "$folder/settings.ini" AlertMethod AlertUser 0
# Started as a desktop without a user manager starts it at login: GLib's launcher runs the
# autostart entry, which runs the bundled zozuzizu-svcman, which stays as the notifier's parent
# and prints its reports where the launcher's output went.
(cd "$work" && gio launch "$autostart" > "$work/svcman.out" 2> "$work/svcman.err")
wait_for "the service did not report running" grep -q 'STATUS=running' "$work/svcman.out"
manager=
for process in /proc/[0-9]*; do
    [ "$(readlink "$process/exe" 2>/dev/null)" = "$svcman" ] && manager=${process#/proc/}
done
[ -n "$manager" ] || fail "the bundled zozuzizu-svcman does not run the notifier"
pids+=("$manager")
wait_for "the feed was not asked for virus alerts" grep -q 'tbl_Viruses.*Bundle virus' \
    "$work/statements.log"
wait_for "no alert sound played" test -s "$work/plays.txt"
kill -TERM "$manager"
wait_for "the service manager did not end" grep -q '^exited' "$work/svcman.out"
grep -qx 'exited 0' "$work/svcman.out" ||
    fail "the service manager $(grep '^exited' "$work/svcman.out"): $(cat "$work/svcman.err")"

sound=$("$inspect" read-setting --file "$folder/settings.ini" Sounds SoundFile)
[ "$sound" = "$folder/Sounds/alertreceived.wav" ] || fail "the first run chose the sound $sound"
queue=$folder/Temp/$(date +%Y-%-m-%-d).tmp
records=$("$inspect" queue "$queue")
echo "$records" | grep -q '"Title": *"Bundle virus"' || fail "not in the queue: $records"
echo "$records" | grep -q '"IsVirus": true' || fail "not saved as a virus: $records"
echo "$records" | grep -q '"Shown": true' || fail "not saved as shown: $records"
echo "bundle: $(du -k "$tarball" | cut -f1) KiB packed, $(du -sk "$folder" | cut -f1) KiB extracted"
