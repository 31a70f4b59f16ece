# The slime walk: out through the courtyard and its passage round the arena
# to the slime, then the teleporter to the vault.
import os
import sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from route import NORTH as N, SOUTH as S, EAST as E, WEST as W, Route  # noqa: E402

r = Route()
r.walkto(4096, 12160); r.walkto(4096, 13312)
r.walkto(4096, 14464); r.walkto(4096, 16000)
r.walkto(6300, 17000); r.walkto(6300, 21800); r.walkto(4608, 22300)
r.walkto(4608, 24200); r.turnto(S); r.capture()
r.walkto(4608, 25000); r.walkto(6300, 25200); r.turnto(W); r.capture()
r.walkto(4500, 26624); r.capture(); r.wait(30)
r.walkto(3072, 28300); r.turnto(S); r.capture()
r.forward(30); r.wait(5); r.capture()
r.save('slime.txt')
