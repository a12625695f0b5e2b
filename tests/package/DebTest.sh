#!/usr/bin/env bash
# The Debian package from the tree under test, installed with the machine's own dpkg into a
# throwaway root: an overlay of the machine's root in a mount namespace of the test's own, so
# that dpkg's database, the maintainer scripts and the dependencies are the machine's real ones
# while every change lands in the test's folder. There a user's session starts the notifier as
# the package's unit does (under the stand-in service manager, against the sample database)
# until the first alert is announced from the user's own folder; the package is then upgraded
# under the running notifier, which keeps the user's settings and queue, then removed and purged,
# which leave the user's folder.
# Arguments: source folder, build folder, zozuzizu-feed. Needs root (exits 77 without).
set -euo pipefail
if [ -z "${ZZ_DEB_TEST_NAMESPACE:-}" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: installing into an overlay of the root takes root"
        exit 77
    fi
    exec env ZZ_DEB_TEST_NAMESPACE=1 unshare --mount --propagation private "$0" "$@"
fi
source_dir=$1
build_dir=$2
feed=$3

work=$(mktemp -d)
root=$work/root
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    # The root holds the machine's /dev, /proc and /sys: unmounted before anything is removed.
    umount -R "$root" 2>/dev/null || true
    umount "$work/layer" 2>/dev/null || true
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/Waiting.sh"

# The package, and an upgrade of it: a higher version whose default settings differ.
packed=$("$source_dir/scripts/package" --from "$build_dir" --out "$work/out")
deb=$(echo "$packed" | grep '\.deb$')
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[ "$deb" = "$work/out/velantis-zozuzizu_${version}_$arch.deb" ] || fail "package named $deb"
dpkg-deb -R "$deb" "$work/upgrade"
sed -i "s/^Version: .*/Version: $version.1/" "$work/upgrade/DEBIAN/control"
sed -i 's/^PopupTimeout=.*/PopupTimeout=25/' "$work/upgrade/usr/lib/velantis-zozuzizu/settings.ini"
(cd "$work/upgrade" && find usr etc -type f -print0 | sort -z | xargs -0 md5sum) \
    > "$work/upgrade/DEBIAN/md5sums"
dpkg-deb --root-owner-group --build "$work/upgrade" "$work/out/upgrade.deb" > /dev/null

# The changes go to a tmpfs: an overlay's upper layer cannot lie on an overlay, as the root of a
# container often is.
layer=$work/layer
mkdir -p "$root" "$layer"
mount -t tmpfs tmpfs "$layer"
mkdir "$layer/upper" "$layer/work"
mount -t overlay overlay -o "lowerdir=/,upperdir=$layer/upper,workdir=$layer/work" "$root"
for fs in dev proc sys; do
    mount --rbind "/$fs" "$root/$fs"
    mount --make-rslave "$root/$fs"
done
mkdir -p "$root/zz"
cp "$deb" "$root/zz/package.deb"
cp "$work/out/upgrade.deb" "$root/zz/upgrade.deb"
in_root() {
    chroot "$root" "$@"
}

# Installing: the files where the package puts them, the unit enabled for every user.
in_root dpkg -i /zz/package.deb > "$work/install.out" 2>&1 || fail "dpkg -i: $(cat "$work/install.out")"
program=/usr/lib/velantis-zozuzizu
for file in zozuzizu zozuzizu-inspect zozuzizu-svcman zozuzizu-user-folder; do
    [ -x "$root$program/$file" ] || fail "$program/$file is not an executable"
done
for file in settings.ini Ruveziv/content.gif Ruveziv/content@2x.gif Sounds/alertreceived.wav \
    /usr/share/doc/velantis-zozuzizu/copyright /usr/share/doc/velantis-zozuzizu/changelog.gz \
    /usr/share/icons/hicolor/48x48/apps/com.velantis.Zozuzizu.png \
    /usr/share/dbus-1/services/com.velantis.Zozuzizu.service; do
    case $file in /*) ;; *) file=$program/$file ;; esac
    [ -f "$root$file" ] || fail "$file is not installed"
done
[ "$(in_root "$program/zozuzizu-inspect" read-setting --file "$program/settings.ini" Management FirstRun)" = 0 ] ||
    fail "the default settings.ini does not ask for a first run"
unit=/usr/lib/systemd/user/TavrinService.service
wants=/etc/systemd/user/graphical-session.target.wants/TavrinService.service
[ "$(readlink "$root$wants")" = "$unit" ] || fail "the unit is not enabled for every user"
mkdir -m 0700 "$root/zz/verify"
in_root env XDG_RUNTIME_DIR=/zz/verify systemd-analyze --user verify --man=no "$unit" > "$work/verify.out" 2>&1 ||
    fail "systemd-analyze verify: $(cat "$work/verify.out")"
[ ! -s "$work/verify.out" ] || fail "systemd-analyze verify: $(cat "$work/verify.out")"
grep -qx 'Type=notify' "$root$unit" || fail "the unit is not of type notify"
exec_start=$(sed -n 's/^ExecStart=//p' "$root$unit")
[ "$exec_start" = "$program/zozuzizu-user-folder" ] || fail "the unit starts $exec_start"
for entry in /etc/xdg/autostart/com.velantis.Zozuzizu.desktop \
    /usr/share/applications/com.velantis.Zozuzizu.desktop; do
    in_root desktop-file-validate "$entry" > "$work/validate.out" 2>&1 ||
        fail "desktop-file-validate $entry: $(cat "$work/validate.out")"
done
grep -q "$program/zozuzizu-svcman $program/zozuzizu-user-folder\$" \
    "$root/etc/xdg/autostart/com.velantis.Zozuzizu.desktop" ||
    fail "the autostart entry does not start the user's folder under zozuzizu-svcman"

# A user of the machine, whose own units (as the per-user bundle's /INSTALL writes them) come
# before the package's: the two never run at once.
in_root useradd --create-home --user-group zzdeskuser
home=/home/zzdeskuser
paths=$(in_root setpriv --reuid=zzdeskuser --regid=zzdeskuser --clear-groups \
    env -i HOME=$home XDG_RUNTIME_DIR=/zz systemd-analyze --user unit-paths)
own=$(echo "$paths" | grep -nx "$home/.config/systemd/user" | cut -d: -f1)
global=$(echo "$paths" | grep -nx /etc/systemd/user | cut -d: -f1)
packaged=$(echo "$paths" | grep -nx /usr/lib/systemd/user | cut -d: -f1)
[ -n "$own" ] && [ -n "$global" ] && [ -n "$packaged" ] && [ "$own" -lt "$global" ] &&
    [ "$global" -lt "$packaged" ] || fail "the user's units do not come first: $paths"

# The sample database with a virus alert, the one kind of alert a first run on Linux asks for.
db=$work/alerts.db
"$feed" init --db "$db"
"$feed" add-virus --db "$db" --title "Packaged virus" --alert 3 > /dev/null
"$feed" serve --db "$db" --listen 127.0.0.1:0 --log "$work/statements.log" > "$work/feed.out" &
pids+=($!)
wait_for "the feed did not start" grep -qs '^listening on' "$work/feed.out"
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/feed.out")

# The user's session: no display (so the offscreen platform), a runtime folder of its own, no
# system log, and ALSA's file plugin, which notes each sound played to its end.
mkdir -m 0700 "$root/zz/run"
in_root chown zzdeskuser: /zz/run
cat > "$root/zz/asound.conf" <<CONF
pcm.zz_capture { type file slave.pcm "null" format "wav" file "|cat > /dev/null; echo play >> /zz/run/plays.txt" }
CONF
plays() {
    cat "$root/zz/run/plays.txt" 2>/dev/null | wc -l
}
# Started as the unit starts it, by the user's manager: here the stand-in service manager,
# run as the user in the root, with the unit's ExecStart.
start_session() {
    local out=$1
    chroot --userspec=zzdeskuser:zzdeskuser "$root" env -i HOME=$home USER=zzdeskuser \
        PATH=/usr/bin:/bin XDG_RUNTIME_DIR=/zz/run ZOZUZIZU_SYSLOG_SOCKET= TDSPORT="$port" \
        CANBERRA_DRIVER=alsa CANBERRA_DEVICE=zz_capture \
        ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:/zz/asound.conf \
        "$program/zozuzizu-svcman" -- "$exec_start" > "$work/$out" 2> "$work/$out.err" &
    manager=$!
    pids+=("$manager")
    wait_for "the service did not report running" running "$out"
}
# Whether the service reports running; a service that ended instead fails with what it said.
running() {
    grep -q 'STATUS=running' "$work/$1" && return 0
    kill -0 "$manager" 2>/dev/null || fail "the service ended: $(cat "$work/$1" "$work/$1.err")"
    return 1
}
stop_session() {
    local out=$1
    kill -TERM "$manager"
    wait_for "the service manager did not end" grep -q '^exited' "$work/$out"
    grep -qx 'exited 0' "$work/$out" ||
        fail "the service manager $(grep '^exited' "$work/$out"): $(cat "$work/$out.err")"
}
checks() {
    grep -c 'tbl_Viruses' "$work/statements.log" 2>/dev/null || true
}

# The first login: the unit makes the user's folder, and the notifier runs from it.
folder=$home/.local/share/velantis-zozuzizu
start_session first.out
wait_for "the feed was not asked for virus alerts" grep -q 'tbl_Viruses.*Packaged virus' \
    "$work/statements.log"
queue=$folder/Temp/$(date +%Y-%-m-%-d).tmp
shown() {
    in_root "$program/zozuzizu-inspect" queue "$queue" 2>/dev/null | grep -q '"Shown": *true'
}
wait_for "the alert was not saved as shown" shown
sound_played() {
    [ "$(plays)" -ge 1 ]
}
wait_for "no alert sound played" sound_played
for name in zozuzizu zozuzizu-inspect zozuzizu-svcman Ruveziv Sounds; do
    [ "$(readlink "$root$folder/$name")" = "$program/$name" ] ||
        fail "$folder/$name is not a link to $program/$name"
done
for file in "$folder" "$folder/settings.ini" "$folder/Temp" "$queue"; do
    [ "$(in_root stat -c %U "$file")" = zzdeskuser ] || fail "$file is not the user's"
done
[ ! -L "$root$folder/settings.ini" ] || fail "settings.ini is a link"
user_setting() {
    in_root "$program/zozuzizu-inspect" read-setting --file "$folder/settings.ini" "$@"
}
[ "$(user_setting Management FirstRun)" = 1 ] || fail "the first run did not write the user's settings"
[ "$(user_setting Sounds SoundFile)" = "$folder/Sounds/alertreceived.wav" ] ||
    fail "the notifier's folder is not the user's: SoundFile=$(user_setting Sounds SoundFile)"
[ "$(in_root "$program/zozuzizu-inspect" read-setting --file "$program/settings.ini" Management FirstRun)" = 0 ] ||
    fail "the package's settings.ini was written"

# Upgrading under the running notifier: nothing is restarted, the user's files are kept.
notifier=$(pgrep -P "$manager")
settings_before=$(cat "$root$folder/settings.ini")
in_root dpkg -i /zz/upgrade.deb > "$work/upgrade.out" 2>&1 || fail "the upgrade: $(cat "$work/upgrade.out")"
[ "$(in_root dpkg-query -W -f '${Version}' velantis-zozuzizu)" = "$version.1" ] || fail "not upgraded"
grep -qx 'PopupTimeout=25' "$root$program/settings.ini" || fail "the new defaults are not installed"
kill -0 "$notifier" && [ "$(pgrep -P "$manager")" = "$notifier" ] ||
    fail "the running notifier was stopped or restarted by the upgrade"
[ "$(readlink "$root$wants")" = "$unit" ] || fail "the upgrade disabled the unit"
# An administrator's "systemctl --global disable" holds across upgrades and reinstalls.
in_root systemctl --global --quiet disable TavrinService.service
in_root dpkg -i /zz/upgrade.deb > "$work/reinstall.out" 2>&1 || fail "reinstalling: $(cat "$work/reinstall.out")"
[ ! -L "$root$wants" ] || fail "reinstalling enabled the unit the administrator disabled"
in_root systemctl --global --quiet enable TavrinService.service
stop_session first.out
[ "$(cat "$root$folder/settings.ini")" = "$settings_before" ] ||
    fail "the user's settings.ini changed with the upgrade"

# The next start runs the new version from the same folder: the queue still holds the alert as
# shown, so a check finds it again and announces nothing.
plays_before=$(plays)
checks_before=$(checks)
start_session second.out
checked_again() {
    [ "$(checks)" -gt "$checks_before" ]
}
wait_for "the upgraded notifier did not check" checked_again
[ "$(readlink "/proc/$(pgrep -P "$manager")/exe")" = "$root$program/zozuzizu" ] ||
    fail "the notifier does not run the upgraded executable"
[ "$(user_setting AlertMethod PopupTimeout)" = 10 ] || fail "the user's settings were replaced"

# Removing while the session runs: the unit is disabled for every user, nothing is stopped, the
# user's folder stays.
in_root dpkg -r velantis-zozuzizu > "$work/remove.out" 2>&1 || fail "dpkg -r: $(cat "$work/remove.out")"
kill -0 "$manager" || fail "the removal stopped the running notifier"
[ ! -e "$root$wants" ] && [ ! -L "$root$wants" ] || fail "the unit is still enabled after removal"
for file in "$unit" "$program/zozuzizu" "$program/zozuzizu-user-folder"; do
    [ ! -e "$root$file" ] || fail "$file is left after removal"
done
# The autostart entry is a configuration file, kept until a purge: desktops ignore it now.
grep -qx "TryExec=$program/zozuzizu-user-folder" "$root/etc/xdg/autostart/com.velantis.Zozuzizu.desktop" ||
    fail "the autostart entry left after removal would still run"
stop_session second.out
[ "$(plays)" = "$plays_before" ] || fail "the alert was announced again after the upgrade"
# Saved again as the notifier ended; read with the tree's own tool, the package's being gone.
"$build_dir/tools/inspect/zozuzizu-inspect" queue "$root$queue" | grep -q '"Shown": *true' ||
    fail "the queue lost the alert"
[ -f "$root$folder/settings.ini" ] && [ -f "$root$queue" ] || fail "the removal took the user's files"

# Purging names the users' folders and leaves them.
in_root dpkg -P velantis-zozuzizu > "$work/purge.out" 2>&1 || fail "dpkg -P: $(cat "$work/purge.out")"
grep -qF "$folder/" "$work/purge.out" || fail "purging did not name the user's folder: $(cat "$work/purge.out")"
[ -f "$root$folder/settings.ini" ] && [ -f "$root$queue" ] || fail "purging took the user's files"
[ ! -e "$root/var/lib/systemd/deb-systemd-user-helper-enabled/TavrinService.service.dsh-also" ] ||
    fail "the enabling's record is left after purging"
echo "package: $(du -k "$deb" | cut -f1) KiB, installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
