#!/usr/bin/env python3
"""Network games between separate hosts under real link conditions.

Every player runs headless on the real clock in a network namespace of its
own. The players' links meet on one bridge in a hub namespace; a link with
delay goes through a vde hub and wirefilter (both directions delayed), and
loss is an nftables rule on the UDP each player receives (a drop on
the way out would show the sender an error). Every game plays the
demo board with scripted keys until the master's script quits.

Measured per run: the tick rate each machine reached (the slowest is shown,
against 140/3 a second), the input latency from a key press on player 2 to
its effect in the last player's state log, the messages sent again per
second over all players, the exit codes and whether every state log agrees.

Needs root, iproute2, vde-switch, vde-wirefilter and nftables. Every loop is
bounded; every namespace, bridge and process made here is removed at the end,
also after an error or Ctrl+C.

  netlab.py --build build-rel                     the full table
  netlab.py --build build-test --smoke            a short check for the suite
  netlab.py --build B --players 16 --condition 150j40loss5 --ticks 5000
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TICKRATE = 140 / 3  # ticks a second: a tick every 3 of the 140 Hz clock
KEYS = [200, 203, 205, 208]  # up, left, right, down
TURNKEY = 203
PRESSGAP = 70  # samples between player 2's key presses
SUBNET = "10.213.0."
# wirefilter's queue: a small one drops datagrams on a busy delayed link,
# which would be loss the condition did not ask for.
CHANNELBYTES = 64 * 1024 * 1024

# name: (one-way delay ms, jitter ms on every link, loss %, slow player's one-way ms)
# Both ends of a path are delayed, both ways: a round trip crosses four
# filters, so 40 +- 10 ms of round trip is 10 +- 2.5 ms a filter.
CONDITIONS = {
    "0": (0, 0, 0, 0),
    "40j10": (10, 3, 0, 0),
    "150j40": (38, 10, 0, 0),
    "0loss5": (0, 0, 5, 0),
    "40j10loss5": (10, 3, 5, 0),
    "150j40loss5": (38, 10, 5, 0),
    "slow300": (0, 0, 0, 150),
}
DESCRIPTION = {
    "0": "0 ms",
    "40j10": "40 +- 10 ms",
    "150j40": "150 +- 40 ms",
    "0loss5": "0 ms, 5 % loss",
    "40j10loss5": "40 +- 10 ms, 5 % loss",
    "150j40loss5": "150 +- 40 ms, 5 % loss",
    "slow300": "one player 300 ms, others 0 ms",
}


def run(*args, check=True, quiet=False):
    result = subprocess.run(list(args), stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
    if check and result.returncode != 0:
        raise RuntimeError(" ".join(args) + ": " + result.stderr.strip())
    return result


class Lab:
    """The namespaces, links and filters of one game; close() removes them."""

    def __init__(self, players, condition, work):
        self.players = players
        self.delay, self.jitter, self.loss, self.slow = CONDITIONS[condition]
        self.work = work
        self.prefix = "qmlab%d" % os.getpid()
        self.hub = self.prefix + "h"
        self.namespaces = []
        self.helpers = []  # pids of vde_switch and wirefilter process groups

    def ns(self, i):
        return "%sp%d" % (self.prefix, i)

    def address(self, i):
        return SUBNET + str(i + 1)

    def mac(self, i):
        return "02:00:00:d5:00:%02x" % (i + 1)

    def linkdelay(self, i):
        if self.slow:
            return (self.slow, 0) if i == self.players - 1 else (0, 0)
        return self.delay, self.jitter

    def open(self):
        self.addns(self.hub)
        hub = ["ip", "-n", self.hub]
        run(*hub, "link", "add", "br0", "type", "bridge")
        run(*hub, "link", "set", "br0", "up")
        for i in range(self.players):
            ns = self.ns(i)
            self.addns(ns)
            run("ip", "link", "add", "eth0", "netns", ns, "address", self.mac(i), "type", "veth",
                "peer", "name", "p%d" % i, "netns", self.hub)
            run("ip", "-n", ns, "addr", "add", self.address(i) + "/24", "dev", "eth0")
            run("ip", "-n", ns, "link", "set", "eth0", "up")
            run("ip", "-n", ns, "link", "set", "lo", "up")
            delay, jitter = self.linkdelay(i)
            if delay or jitter:
                self.filteredlink(i, delay, jitter)
            else:
                run(*hub, "link", "set", "p%d" % i, "master", "br0")
                run(*hub, "link", "set", "p%d" % i, "up")
            for j in range(self.players):
                if j != i:
                    run("ip", "-n", ns, "neigh", "replace", self.address(j), "lladdr", self.mac(j), "dev", "eth0",
                        "nud", "permanent")
            if self.loss:
                rules = ("table inet lab {\n chain in {\n  type filter hook input priority 0; policy accept;\n"
                         "  meta l4proto udp numgen random mod 100 < %d counter drop\n }\n}\n" % self.loss)
                subprocess.run(["ip", "netns", "exec", ns, "nft", "-f", "-"], input=rules, text=True, check=True,
                               capture_output=True, timeout=30)

    def addns(self, name):
        run("ip", "netns", "add", name)
        self.namespaces.append(name)

    # The player's veth goes to a bridge of its own with tap A; tap B sits on
    # the common bridge; a vde hub on A and a wirefilter between the hub and
    # B delay whatever crosses, in both directions.
    def filteredlink(self, i, delay, jitter):
        hub = ["ip", "-n", self.hub]
        link, a, b = "l%d" % i, "a%d" % i, "b%d" % i
        run(*hub, "link", "add", link, "type", "bridge")
        run(*hub, "link", "set", link, "up")
        run(*hub, "tuntap", "add", a, "mode", "tap")
        run(*hub, "tuntap", "add", b, "mode", "tap")
        for dev, bridge in (("p%d" % i, link), (a, link), (b, "br0")):
            run(*hub, "link", "set", dev, "master", bridge)
            run(*hub, "link", "set", dev, "up")
        sock = os.path.join(self.work, "vde%d" % i)
        log = open(os.path.join(self.work, "vde%d.log" % i), "w")
        # vde_switch ends when its standard input closes: the pipe stays
        # open until close().
        switch = subprocess.Popen(["ip", "netns", "exec", self.hub, "vde_switch", "--hub", "--tap", a, "--sock", sock],
                                  stdin=subprocess.PIPE, stdout=log, stderr=log, start_new_session=True)
        self.helpers.append(switch)
        for _ in range(100):
            if os.path.exists(os.path.join(sock, "ctl")):
                break
            time.sleep(0.02)
        spec = "%d+%d" % (delay, jitter) if jitter else str(delay)
        # wirefilter wants a standard input that stays open.
        shell = "sleep infinity | exec wirefilter -v %s:tap://%s -d %s -c %d" % (sock, b, spec, CHANNELBYTES)
        flt = subprocess.Popen(["ip", "netns", "exec", self.hub, "sh", "-c", shell], stdin=subprocess.DEVNULL,
                               stdout=log, stderr=log, start_new_session=True)
        self.helpers.append(flt)

    def close(self):
        for proc in self.helpers:
            try:
                os.killpg(proc.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for proc in self.helpers:
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait(timeout=5)
        for name in reversed(self.namespaces):
            # Anything still inside (it should be nothing) goes with it.
            pids = run("ip", "netns", "pids", name, check=False).stdout.split()
            for pid in pids:
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except (ProcessLookupError, ValueError):
                    pass
            run("ip", "netns", "del", name, check=False)
        self.namespaces = []


def roundtrip(lab, frm, to, count=20):
    """Median UDP round trip in ms between two players, by a small echo."""
    port = 19990
    echo = ("import socket\ns=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\ns.bind(('%s',%d))\ns.settimeout(5)\n"
            "try:\n while True:\n  d,a=s.recvfrom(64); s.sendto(d,a)\nexcept OSError: pass\n") % (lab.address(to), port)
    server = subprocess.Popen(["ip", "netns", "exec", lab.ns(to), sys.executable, "-c", echo],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    probe = ("import socket,time\ns=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\ns.settimeout(1)\nr=[]\n"
             "time.sleep(0.3)\n"
             "for i in range(%d):\n t=time.monotonic(); s.sendto(b'x',('%s',%d))\n"
             " try:\n  s.recvfrom(64); r.append((time.monotonic()-t)*1000)\n except OSError: pass\n"
             " time.sleep(0.03)\nprint(' '.join('%%.1f'%%x for x in r))\n") % (count, lab.address(to), port)
    try:
        out = subprocess.run(["ip", "netns", "exec", lab.ns(frm), sys.executable, "-c", probe],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30).stdout.split()
    finally:
        server.kill()
        server.wait(timeout=5)
    return statistics.median(float(x) for x in out) if out else float("nan")


def writescript(path, i, samples, quit_at):
    """Each machine holds its own keys in its own rhythm; player 2 (index 1)
    only turns, in presses PRESSGAP samples apart, each with a capture so
    that the moment of the press is on record."""
    lines = []
    if i == 1:
        for s in range(150, samples, PRESSGAP):
            lines += ["%d down %d" % (s, TURNKEY), "%d capture" % s, "%d up %d" % (s + 8, TURNKEY)]
    else:
        period = 23 + 17 * i
        for s in range(1 + i, samples, period):
            lines += ["%d down %d" % (s, KEYS[i % 4]), "%d up %d" % (s + period // 2, KEYS[i % 4])]
        # Fire in bursts, changing weapon between them: shots and pick-ups in play.
        s, k = 7 + 5 * i, i
        while s < samples:
            lines += ["%d down %d" % (s, 2 + k % 5), "%d up %d" % (s + 1, 2 + k % 5), "%d down 29" % (s + 2),
                      "%d up 29" % (s + 30)]
            s += 61 + 7 * i
            k += 1
    if quit_at:
        lines.append("%d quit" % quit_at)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


class Tail:
    """Lines of a growing file, with the wall time each was first seen."""

    def __init__(self, path):
        self.path, self.offset, self.partial = path, 0, b""
        self.lines, self.times = [], []

    def poll(self, now):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return
        self.offset += len(data)
        data = self.partial + data
        parts = data.split(b"\n")
        self.partial = parts.pop()
        for p in parts:
            self.lines.append(p.decode(errors="replace"))
            self.times.append(now)


def turns(lines, player, quiet=20):
    """Ticks at which the player, still for `quiet` ticks, starts to turn on
    the spot (a teleport or a respawn moves it as well, and does not count)."""
    found, still, last = [], 0, None
    for t, line in enumerate(lines):
        fields = line.split(" P=")
        # x, y, angle and sector: height changes as the player falls or bobs.
        state = [fields[1 + player].split(",")[k] for k in (0, 1, 3, 4)] if len(fields) > 1 + player else None
        if last and state and state != last:
            if still >= quiet and state[:2] == last[:2] and state[3] == last[3]:
                found.append(t)
            still = 0
        else:
            still += 1
        last = state
    return found


def tickrate(times, skip=100):
    """Ticks per second between the skip-th tick and the last but 20."""
    if len(times) < skip + 100:
        return float("nan")
    a, b = skip, len(times) - 20
    return (b - a) / (times[b] - times[a]) if times[b] > times[a] else float("nan")


def rungame(game, players, condition, ticks, work):
    lab = Lab(players, condition, work)
    procs = []
    try:
        lab.open()
        rtt = roundtrip(lab, 1, 0) if players > 1 else float("nan")
        port = 19014
        for i in range(players):
            home = os.path.join(work, "m%d" % i)
            os.makedirs(home)
            shutil.copy(os.path.join(game, "data", "stuff.dat"), home)
            with open(os.path.join(home, "game.cfg"), "w") as f:
                f.write("resolution = 0\nmusic = 0\n")
            with open(os.path.join(home, "net.txt"), "w") as f:
                f.write("port %d\n" % port)
                for j in range(players):
                    f.write("player %s:%d\n" % (lab.address(j), port))
                f.write("thisplayer %d\n" % i)
            # The master's samples follow its ticks; the others sample on while
            # they wait, so they only quit through the master's leave.
            writescript(os.path.join(home, "script.txt"), i, ticks + 400, ticks if i == 0 else 0)
        env = dict(os.environ, TESSEL_HEADLESS="1", TESSEL_SCRIPT="script.txt", TESSEL_STATELOG="state.log",
                   TESSEL_NETSTATS="netstats.txt")
        for key in ("TESSEL_FASTCLOCK", "TESSEL_LOGSTDOUT", "TESSEL_NETLOSS"):
            env.pop(key, None)
        binary = os.path.abspath(os.path.join(game, "quillmoor"))
        for i in range(players):
            home = os.path.join(work, "m%d" % i)
            err = open(os.path.join(home, "stderr.txt"), "w")
            procs.append(subprocess.Popen(["ip", "netns", "exec", lab.ns(i), binary, "nukeland", "-net", "net.txt"],
                                          cwd=home, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                          stderr=err))
        tails = [Tail(os.path.join(work, "m%d" % i, "state.log")) for i in range(players)]
        codes = [None] * players
        # Twice the nominal time plus a minute for start-up: then the game is stuck.
        deadline = time.time() + ticks / TICKRATE * 2 + 60
        while time.time() < deadline and None in codes:
            now = time.time()
            for t in tails:
                t.poll(now)
            for i, p in enumerate(procs):
                if codes[i] is None:
                    codes[i] = p.poll()
            time.sleep(0.004)
        for i, p in enumerate(procs):
            if codes[i] is None:
                p.kill()
                p.wait(timeout=10)
                codes[i] = "killed"
        now = time.time()
        for t in tails:
            t.poll(now)
        for i, t in enumerate(tails):
            with open(os.path.join(work, "m%d" % i, "ticktimes.txt"), "w") as f:
                f.write("".join("%.4f\n" % x for x in t.times))
        return measure(work, players, tails, codes, rtt)
    finally:
        for p in procs:
            if p.poll() is None:
                p.kill()
                p.wait(timeout=10)
        lab.close()


def measure(work, players, tails, codes, rtt):
    result = {"codes": codes, "rtt": rtt}
    result["ticks"] = min(len(t.lines) for t in tails)
    rates = [tickrate(t.times) for t in tails]
    result["rate"] = min(rates)
    shortest = min(len(t.lines) for t in tails)
    result["insync"] = all(t.lines[:shortest] == tails[0].lines[:shortest] for t in tails) and shortest > 0
    for i in range(players):
        with open(os.path.join(work, "m%d" % i, "console.txt"), errors="replace") as f:
            if "OUT OF SYNC!" in f.read():
                result["insync"] = False
    resends, seconds = 0, 0.0
    for i, t in enumerate(tails):
        try:
            with open(os.path.join(work, "m%d" % i, "netstats.txt")) as f:
                stats = dict(line.split() for line in f if line.strip())
            resends += int(stats["resends"])
        except (OSError, KeyError, ValueError):
            pass
        if len(t.times) > 1:
            seconds = max(seconds, t.times[-1] - t.times[0])
    result["resends"] = resends / seconds if seconds else float("nan")
    # Input latency: each capture marks a press of player 2's turn key; the
    # last player's log shows when the turn began.
    latencies = []
    if players > 1:
        home = os.path.join(work, "m1")
        presses = sorted(os.stat(os.path.join(home, n)).st_mtime for n in os.listdir(home) if n.startswith("capt"))
        observer = tails[-1] if players > 2 else tails[0]
        # A press the game ignores (the player was busy dying, say) shows
        # no turn: each turn is paired with the last press before it.
        for start in (observer.times[t] for t in turns(observer.lines, 1)):
            before = [p for p in presses if p <= start]
            if before and start - before[-1] < PRESSGAP / TICKRATE:
                latencies.append(start - before[-1])
    result["latency"] = latencies
    return result


def row(players, condition, r):
    lat = sorted(r["latency"])
    ms = lambda x: "%.0f" % (x * 1000)
    tk = lambda x: "%.1f" % (x * TICKRATE)
    if lat:
        median, worst = statistics.median(lat), lat[int(len(lat) * 0.95)]
        latency = "%s (%s) / %s (%s)" % (tk(median), ms(median), tk(worst), ms(worst))
    else:
        latency = "-"
    codes = ",".join(sorted(set(str(c) for c in r["codes"])))
    return "| %d | %s | %.0f | %.2f (%.0f %%) | %s | %.0f | %s | %s | %d |" % (
        players, DESCRIPTION[condition], r["rtt"], r["rate"], 100 * r["rate"] / TICKRATE, latency, r["resends"],
        "yes" if r["insync"] else "NO", codes, r["ticks"])


HEADER = ("| players | link | measured round trip, ms | ticks/s (of 46.67) | input latency, ticks (ms): median / 95th | "
          "resends/s | logs agree | exit | ticks |\n|---|---|---|---|---|---|---|---|---|")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="build folder holding quillmoor and data/")
    parser.add_argument("--players", type=int, action="append", help="player counts (default 2 4 8 16)")
    parser.add_argument("--condition", action="append", choices=sorted(CONDITIONS), help="default: all")
    parser.add_argument("--ticks", type=int, default=2000)
    parser.add_argument("--smoke", action="store_true", help="2 and 4 players, 40 +- 10 ms with loss, 400 ticks")
    parser.add_argument("--keep", action="store_true", help="keep the machines' folders")
    args = parser.parse_args()
    if args.smoke:
        args.players, args.condition, args.ticks = [2, 4], ["40j10loss5"], 400
    players = args.players or [2, 4, 8, 16]
    conditions = args.condition or list(CONDITIONS)
    print(HEADER, flush=True)
    failed = 0
    for n in players:
        for c in conditions:
            work = tempfile.mkdtemp(prefix="quillmoor_netlab_")
            try:
                r = rungame(args.build, n, c, args.ticks, work)
            except Exception as e:  # the lab is gone by now; say what broke
                print("| %d | %s | error: %s |" % (n, DESCRIPTION[c], e), flush=True)
                failed += 1
                continue
            finally:
                if not args.keep:
                    shutil.rmtree(work, ignore_errors=True)
            print(row(n, c, r), flush=True)
            good = r["insync"] and all(code == 0 for code in r["codes"]) and r["ticks"] >= args.ticks * 9 // 10
            failed += not good
            if args.keep:
                print("  kept in %s" % work)
    print("%d passed, %d failed" % (len(players) * len(conditions) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
