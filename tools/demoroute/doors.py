# The doors walk: every door kind, the lift, the trigger, the secret door and
# every switch kind, ending in the armory.
import os
import sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from route import NORTH as N, SOUTH as S, EAST as E, WEST as W, Route  # noqa: E402

r = Route()
r.walkto(4096, 12160); r.walkto(4096, 13312)
# The stairs door (kind 6): shut, open, through, closed again from the corridor.
r.walkto(10752, 13312); r.walkto(10752, 12750); r.turnto(N); r.capture()
r.use(); r.wait(45); r.capture()
r.walkto(10752, 11200); r.turnto(N); r.capture()
r.walkto(10752, 12800); r.usefacing(N); r.wait(45); r.capture()
# The lift (kind 7): down, ride it up and back down, into the ramp room.
r.walkto(17408, 12800); r.usefacing(N); r.wait(45); r.capture()
r.walkto(17408, 12160); r.usefacing(N); r.wait(18); r.capture()
r.use(); r.wait(45)
r.walkto(17408, 11400)
# The one-shot trigger opens the secret door (link 41).
r.walkto(18944, 11264); r.wait(3)
r.walkto(18944, 5200); r.turnto(N); r.capture()
r.walkto(18944, 3500); r.capture()
r.walkto(18944, 5200); r.walkto(17408, 11400); r.walkto(17408, 12160); r.walkto(17408, 13000)
# The split door (kind 8) into the switch room.
r.walkto(24064, 13000); r.walkto(24064, 12750); r.turnto(N); r.capture()
r.use(); r.wait(45); r.capture()
r.walkto(24064, 11000)
# One-shot switch (link 11, the armory door), toggle (link 12, the closet door).
r.walkto(21632, 4700, 24, 24); r.turnto(N); r.capture(); r.use(); r.wait(3); r.capture()
r.walkto(25728, 4700, 24, 24); r.turnto(N); r.capture(); r.use(); r.wait(45); r.capture()
# The brass toggle on the east wall (link 13) and the switch sprite (link 12 again).
r.walkto(26600, 7296, 24, 24); r.turnto(E); r.use(); r.wait(3); r.capture()
r.walkto(21400, 9216, 24, 24); r.turnto(E); r.use(); r.wait(45); r.capture()
r.walkto(25728, 4700, 24, 24); r.usefacing(N); r.wait(45)
r.walkto(24064, 4700); r.walkto(24064, 3200); r.capture()
# Back out to the armory the one-shot switch opened.
r.walkto(24064, 4700); r.walkto(24064, 11000); r.walkto(24064, 12900)
r.usefacing(N); r.wait(45); r.capture()  # the split door shut behind
r.walkto(24064, 13900); r.turnto(S); r.capture()
r.walkto(24064, 16000); r.capture()
r.save('doors.txt')
