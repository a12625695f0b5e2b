# Sourced by the package tests: failing with a reason, and polling a condition.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Polls a command for up to a minute, a guard against a hang only.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    fail "$what"
}
