#!/usr/bin/env bash
# Runs the network lab's short check (tests/net/netlab.py --smoke) on the
# given build, or says in one line why this machine cannot: it needs root
# and network namespaces. Installs the lab's packages when they are missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:?usage: netlab.sh BUILD [netlab.py options]}"
shift
skip() { echo "netlab: skipped: $*"; exit 0; }
[ "$(id -u)" -eq 0 ] || skip "needs root for network namespaces"
command -v ip > /dev/null || skip "no ip command (iproute2)"
"$root/scripts/setup" netlab > /dev/null || skip "its packages (vde-switch, vde-wirefilter, nftables, python3) cannot be installed"
# Everything the lab builds, tried once in a namespace of its own.
probe="qmlabprobe$$"
ip netns add "$probe" 2> /dev/null || skip "network namespaces cannot be made here"
trap 'ip netns del "$probe" 2> /dev/null || true' EXIT
ip -n "$probe" link add br0 type bridge 2> /dev/null || skip "no bridges in a network namespace"
ip -n "$probe" tuntap add t0 mode tap 2> /dev/null || skip "no tap devices in a network namespace"
ip netns exec "$probe" nft add table inet probe 2> /dev/null || skip "nftables does not work in a network namespace"
ip netns del "$probe"
trap - EXIT
if [ $# -eq 0 ]; then set -- --smoke; fi
exec python3 "$root/tests/net/netlab.py" --build "$build" "$@"
