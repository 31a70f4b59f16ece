# Builds a headless script by trial runs of the game: each leg (turn to an
# angle, walk to a point) tries a few key-hold lengths in parallel and keeps
# the one whose run ends nearest the goal.
import concurrent.futures
import math
import os
import shutil
import subprocess
import tempfile

BUILD = os.environ.get('BUILD', 'build')
UP, LEFT, RIGHT, SPACE = 200, 203, 205, 57
NORTH, SOUTH, EAST, WEST = 1536, 512, 0, 1024
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'demo', 'scripts')

pool = concurrent.futures.ThreadPoolExecutor(6)


def runscript(lines, last):
    """Runs the script up to sample `last` and returns the player's place per tick (index = tick)."""
    with tempfile.TemporaryDirectory(prefix='demoroute') as d:
        data = os.path.join(BUILD, 'data')
        for f in os.listdir(data):
            os.symlink(os.path.abspath(os.path.join(data, f)), os.path.join(d, f))
        with open(os.path.join(d, 'game.cfg'), 'w') as fh:
            fh.write('resolution = 0\nmusic = 0\n')
        with open(os.path.join(d, 'script.txt'), 'w') as fh:
            fh.write(''.join(l + '\n' for l in lines if 'capture' not in l) + f'{last} quit\n')
        env = dict(os.environ, TESSEL_FASTCLOCK='1', TESSEL_HEADLESS='1', TESSEL_SCRIPT='script.txt',
                   TESSEL_STATELOG='state.log')
        subprocess.run([os.path.abspath(os.path.join(BUILD, 'quillmoor'))], cwd=d, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        places = [None]
        for line in open(os.path.join(d, 'state.log')):
            places.append(tuple(int(v) for v in line.split('P=')[1].split(' ')[0].split(',')))
        return places


def angleerror(target, angle):
    return ((target - angle + 1024) & 2047) - 1024


class Route:
    def __init__(self):
        self.lines = []
        self.t = 1  # the next free sample
        self.places = runscript([], 3)

    def place(self):
        return self.places[max(1, self.t - 1)]

    def hold(self, code, start, length):
        return [f'{start} down {code}', f'{start + length} up {code}']

    def refresh(self):
        self.places = runscript(self.lines, self.t + 1)

    def turnto(self, target, tolerance=6):
        for _ in range(4):
            diff = angleerror(target, self.place()[3])
            if abs(diff) <= tolerance:
                return
            key = RIGHT if diff > 0 else LEFT
            held = runscript(self.lines + self.hold(key, self.t, 80), self.t + 90)
            first = next((k for k in range(1, 80) if (angleerror(target, held[self.t + k][3]) <= 0) == (diff > 0)), 80)
            tries = range(max(1, first - 4), first + 2)
            runs = list(pool.map(lambda k: (k, runscript(self.lines + self.hold(key, self.t, k), self.t + k + 8)), tries))
            k, places = min(runs, key=lambda r: abs(angleerror(target, r[1][self.t + r[0] + 6][3])))
            self.lines += self.hold(key, self.t, k)
            self.t += k + 7
            self.places = places

    def face(self, x, y):
        p = self.place()
        self.turnto(int(round(math.atan2(y - p[1], x - p[0]) * 1024 / math.pi)) & 2047)

    def walkto(self, x, y, tolerance=64, loose=200):
        for attempt in range(5):
            self.face(x, y)
            p = self.place()
            distance = math.hypot(x - p[0], y - p[1])
            if distance <= tolerance or (attempt > 0 and distance <= loose):
                return
            n = int(distance / 30) + 60
            held = runscript(self.lines + self.hold(UP, self.t, n), self.t + n + 40)
            # About 380 units of coasting after the key comes up at full speed.
            first = next((k for k in range(1, n) if math.hypot(x - held[self.t + k][0], y - held[self.t + k][1]) < 380), n)
            tries = range(max(1, first - 4), first + 5)
            runs = list(pool.map(lambda k: (k, runscript(self.lines + self.hold(UP, self.t, k), self.t + k + 30)), tries))
            k, places = min(runs, key=lambda r: math.hypot(x - r[1][self.t + r[0] + 28][0], y - r[1][self.t + r[0] + 28][1]))
            self.lines += self.hold(UP, self.t, k)
            self.t += k + 29
            self.places = places

    def forward(self, n):
        self.lines += self.hold(UP, self.t, n)
        self.t += n + 1
        self.refresh()

    def use(self):
        self.lines += self.hold(SPACE, self.t, 2)
        self.t += 3
        self.refresh()

    def usefacing(self, angle):
        self.turnto(angle)
        self.use()

    def wait(self, n):
        self.t += n
        self.refresh()

    def capture(self):
        self.lines.append(f'{self.t} capture')
        self.t += 1

    def save(self, name):
        path = os.path.join(SCRIPTS, name)
        with open(path, 'w') as fh:
            fh.write(''.join(l + '\n' for l in sorted(self.lines, key=lambda l: int(l.split()[0]))))
            fh.write(f'{self.t + 1} quit\n')
        print(path, 'ticks', self.t, 'ends at', self.place())
