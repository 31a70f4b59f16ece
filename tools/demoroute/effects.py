# The effects walk: both sliding doors, the machine room, a ride on the
# train, the plate that works the train's signal door, and the swinging door.
import os
import sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from route import NORTH as N, SOUTH as S, EAST as E, WEST as W, Route  # noqa: E402

r = Route()
r.walkto(4096, 12160); r.walkto(4096, 13312)
# The sliding door found by its centre (kind 9) into the machine room.
r.walkto(10752, 13312); r.walkto(10752, 13900); r.turnto(S); r.capture()
r.use(); r.wait(45); r.capture()
r.walkto(10752, 15300)
# Panning walls, the spinning sign, the panning wall, the turntable and the drifting platform.
r.walkto(10400, 15900); r.turnto(W); r.capture()
r.turnto(E); r.capture()
r.walkto(11264, 16900); r.turnto(S); r.capture()
r.walkto(9216, 18700); r.turnto(S); r.capture(); r.wait(40); r.capture()
r.walkto(10752, 15300); r.walkto(10752, 14000)
r.usefacing(S); r.wait(45); r.capture()  # the sliding door shut behind
r.walkto(10752, 13312)
# The sliding door found by its panels (kind 16) into the train hall.
r.walkto(17408, 13312); r.walkto(17408, 13900); r.turnto(S); r.capture()
r.use(); r.wait(45); r.capture()
r.walkto(17408, 15300)
r.usefacing(N); r.wait(45); r.capture()  # and this one
r.walkto(15900, 18900); r.turnto(S)
# Board the car while it waits at the west stop, ride it east. The train
# is back at its west stop at tick 619 and every 618 ticks after, and
# leaves it 241 ticks later.
period = 618
k = max(0, (r.t - 640 + period - 1) // period)
r.wait(640 + k * period - r.t)
r.walkto(15886, 19968); r.capture()
r.wait(860 + k * period - r.t + 20); r.turnto(E); r.capture()
r.wait(40); r.capture()
r.walkto(18900, 19000); r.walkto(19000, 17920); r.turnto(E)
# The plate in front of the signal door fires the train's link on entry.
r.walkto(19840, 17920); r.wait(40); r.capture()
r.walkto(19000, 17920)
# The swinging doors (kind 13): open from outside its sweep, then turned back by the player.
r.walkto(17250, 22300); r.turnto(S); r.capture(); r.use(); r.wait(45); r.capture()
r.walkto(16900, 23000); r.usefacing(S); r.wait(8); r.capture(); r.wait(40)
r.walkto(16900, 24000); r.usefacing(N); r.wait(45); r.capture()
r.save('effects.txt')
